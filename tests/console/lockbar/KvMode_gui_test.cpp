// The lock bar in the real main window. The Kv mode on loopback with two
// room computers: no full window appears, the bar shows laid out, students
// log on and get row 0's locks, the PC button sends the lock to each and
// takes it back, and closing the bar ends the event loop after the session
// end stored the bar's place. The full console shrinks to its vertical bar
// and comes back. Pictures of both bars are written for review.
#include "console/lockbar/LockBar.h"
#include "console/lockbar/LockBarPanel.h"

#include "classroom/Advertiser.h"
#include "classroom/KemCmdHandler.h"
#include "classroom/LockTypes.h"
#include "classroom/MainThreadInvoker.h"
#include "classroom/NetworkIdentity.h"
#include "classroom/SrvCmdHandler.h"
#include "classroom/TcpConn.h"
#include "console/session/SessionServices.h"
#include "console/startup/ConsoleContext.h"
#include "schooldata/ConfigFiles.h"
#include "schooldata/XmlTools.h"
#include "tests/console/MainWindowGuiFixture.h"
#include "tests/support/FakeConsole.h"
#include "tests/support/Screenshots.h"
#include "tests/support/SimulatedStudent.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolButton>

#include <charconv>
#include <climits>
#include <optional>

namespace {

using namespace std::chrono_literals;

// Fixture for the Kv bar in the real main window: StartRoom builds the configuration, the fake
// listener, the context and the services, and TearDown takes them down again.
class KvModeTest : public orvtest::MainWindowGuiFixture {
protected:
    // Releases in reverse of building. The students go first, then the window made from context
    // and realServices, then those two, then the listener. After that the saved receive timeout
    // and the own identity are put back before the base fixture tears down.
    void TearDown() override {
        students.clear();
        window.reset();
        realServices.reset();
        context.reset();
        ear.reset();
        TTcpConn::SetDefaultRecvTimeout(savedPing);
        SetOwnNetworkIdentity(nullptr);
        MainWindowGuiFixture::TearDown();
    }

    // The room R1 with two computers, the system's Kv locks, and the real
    // advertiser on loopback ports.
    void StartRoom() {
        // Points at the member identity, which lives as long as the fixture; TearDown sets it back
        // to nullptr.
        SetOwnNetworkIdentity(&identity);
        // Saved here so that TearDown can restore the process-wide receive timeout.
        savedPing = TTcpConn::DefaultRecvTimeout();
        // KvPosX 40 and KvPosY 30 come back unchanged at the end of the first test. KvSize 40 is
        // snapped, so the bar uses and stores 32, the same as the controller test's KvSize 40
        // case.
        root().WriteFile("common/ORV/Vandel/OrvVandel.xml",
                         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Root>\r\n  <Config>"
                         "<SoundProtect>1</SoundProtect><KvPosX>40</KvPosX><KvPosY>30</KvPosY><KvSize>40</KvSize>"
                         "</Config>\r\n<Room name=\"R1\"><COMPUTER name=\"PC01\"/><COMPUTER name=\"PC02\"/></Room>\r\n"
                         "</Root>\r\n");
        // An ASSERT here only returns from StartRoom. The test that called it keeps running.
        ASSERT_TRUE(LoadConfigs());
        InitCommandHandler();
        // The fake console listens on this port, and the settings below broadcast to the same
        // port, so every advert reaches ear.
        advertPort = FakeConsole::FreeUdpPort();
        ear = std::make_unique<FakeConsole>(advertPort);
        ASSERT_TRUE(ear->IsReady());
        AdvertiserEnvironment env;
        // tcpPort is 0, so the test does not know the server port in advance. It reads that port
        // from the advert's "server" attribute in AdvertisedPort.
        env.settings = [this] {
            AdvertSettings settings;
            settings.target = "127.255.255.255";
            settings.advertPort = advertPort;
            settings.timeoutMs = kAdvertIntervalMaxMs;
            settings.tcpPort = 0;
            return settings;
        };
        env.subnetBroadcasts = [] { return std::vector<std::string>{}; };
        // Nothing leaves the loopback network.
        env.sendTap = [](const std::string& address, uint16_t, const std::string&) {
            return address.rfind("127.", 0) == 0;
        };
        env.dataModuleReady = [] { return glbDataModule != nullptr; };
        // Calls queued on this invoker run only when Pump calls invoker.Pump().
        env.invoker = &invoker;
        env.handlerTable = &glbKemCmdHandler();
        // List changes that arrive before the window exists are dropped. A structural change
        // rebuilds the whole list, and any other change repaints only the entries it names.
        env.changedHandler = [this](const TListChange& change) {
            if (!window) return;
            if (change.structure)
                window->RefreshUserList();
            else
                window->RepaintUserEntries(change.entries);
        };
        // The data module learns the Kv mode from glbKvMode as it is made.
        ConsoleContextSetup setup;
        // The context is built from setup, and realServices is built from the context. Both are
        // optionals, so TearDown can reset them in the reverse order.
        setup.netResources = &netResources;
        setup.advertiser = env;
        context.emplace(std::move(setup));
        ASSERT_NE(context->Advertiser(), nullptr);
        realServices.emplace(*context);
    }

    // Alternates up to 10 ms of Qt events with the invoker's queue until done holds. It returns
    // false once the deadline has passed. done is checked before the deadline, so a condition that
    // is already true returns true at once.
    bool Pump(const std::function<bool()>& done, std::chrono::milliseconds timeout = 15s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            invoker.Pump();
        }
        return true;
    }

    uint16_t AdvertisedPort() {
        // Waits for the first "add" the advertiser sends. If none arrives, the function returns 0.
        if (!ear->WaitForFromConsole("add", 1)) return 0;
        const std::string text = ear->LastFromConsole("add")->element.Attr("server");
        uint16_t port = 0;
        // from_chars leaves port at 0 when the text is not a number or is above 65535, so 0 means
        // "no port" to the caller.
        std::from_chars(text.data(), text.data() + text.size(), port);
        return port;
    }

    SimulatedStudent& Connect(const std::string& pc, uint16_t port) {
        StudentIdentity who;
        who.pc = pc;
        who.user = "schueler";
        // Each student is held through a unique_ptr, so the returned references one and two stay
        // valid when later push_backs grow the vector.
        students.push_back(std::make_unique<SimulatedStudent>(who));
        EXPECT_TRUE(students.back()->Connect(port));
        return *students.back();
    }

    QToolButton* Button(BarButton button) { return window->lockBar()->Panel()->Button(button); }

    const NetworkIdentity identity{"TEACHER", "lehrer", {"192.0.2.10"}};
    uint32_t savedPing = 0;
    uint16_t advertPort = 0;
    CMainThreadInvoker invoker;
    std::unique_ptr<FakeConsole> ear;
    std::optional<SessionServices> realServices;
    std::vector<std::unique_ptr<SimulatedStudent>> students;
};

// glbKvMode must be set before StartRoom, because the context and its data module are built there.
TEST_F(KvModeTest, RoomComputersTakeRowZerosLocksAndTheBarEndsTheProgram) {
    glbKvMode = true;
    StartRoom();
    window = CreateMainWindow(*context, *realServices, MakeViewWindows());
    // The window starts hidden. The bar appears only once Pump has run the queued events.
    window->StartWithoutShowing();
    EXPECT_FALSE(window->isVisible());
    ASSERT_TRUE(Pump([&] { return window->isVisible(); })) << "the bar never showed";
    EXPECT_EQ(window->windowType(), Qt::Tool);
    // Each button takes size plus 6 pixels: 32 + 6 = 38. Three buttons lie side by side, so the
    // width is 2 + 3 × 38 = 116 and the height is 38.
    EXPECT_EQ(window->size(), QSize(116, 38));
    EXPECT_EQ(window->pos(), QPoint(40, 30));
    EXPECT_TRUE(Button(kBtnDark)->isVisible());
    EXPECT_FALSE(Button(kBtnPrinter)->isVisible());
    EXPECT_FALSE(Button(kBtnMosaik)->isVisible());
    // In the Kv mode the back action ends the program. In the full console the same action reads
    // "Zurück".
    EXPECT_EQ(window->FindAction("KvZurueck")->text().toStdString(), "Beenden");
    EXPECT_EQ(window->windowTitle().left(6), "Kalvik");

    const uint16_t port = AdvertisedPort();
    ASSERT_NE(port, 0);
    SimulatedStudent& one = Connect("PC01", port);
    SimulatedStudent& two = Connect("PC02", port);
    // Every room computer gets row 0's locks when it logs on. The sound lock is 1 because the
    // configuration sets SoundProtect to 1.
    for (SimulatedStudent* student : {&one, &two}) {
        const auto locks = student->WaitFor("SetBlock");
        ASSERT_TRUE(locks) << student->Identity().pc;
        EXPECT_EQ(locks->Attr("pc"), "0");
        EXPECT_EQ(locks->Attr("sound"), "1");
        EXPECT_EQ(locks->Attr("inet"), "0");
    }
    // Waits until the list has both students logged on, so the picture shows them.
    ASSERT_TRUE(Pump([&] { return glbKemUserList->CountLoggedOn() == 2; }));
    orvtest::SaveScreenshot(*window, "kv_bar_horizontal");

    // The first click locks every PC. The second click sends the release, which each student sees
    // as its second BlockPc.
    Button(kBtnDark)->click();
    for (SimulatedStudent* student : {&one, &two}) {
        const auto lock = student->WaitFor("BlockPc", 1);
        ASSERT_TRUE(lock);
        EXPECT_EQ(lock->Attr("block"), "1");
    }
    Button(kBtnDark)->click();
    for (SimulatedStudent* student : {&one, &two}) {
        const auto release = student->WaitFor("BlockPc", 2);
        ASSERT_TRUE(release);
        EXPECT_EQ(release->Attr("block"), "0");
    }

    // The bar closes: the session ends without a question and the loop ends.
    bool timedOut = false;
    // The trigger is delayed until exec is running, because QCoreApplication::exit has no effect
    // while no event loop runs.
    QTimer::singleShot(0, window.get(), [this] { window->FindAction("KvZurueck")->trigger(); });
    // If closing hangs, the watchdog ends the loop with 1 after 15 s. A result of 0 therefore
    // means the close path itself ended the loop.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    watchdog.start(15000);
    const int result = QApplication::exec();
    EXPECT_FALSE(timedOut) << "closing the bar did not end the event loop";
    EXPECT_EQ(result, 0);
    // An empty list shows that the session ended without any message box.
    EXPECT_TRUE(boxes().Shown().empty());
    for (SimulatedStudent* student : {&one, &two}) EXPECT_TRUE(student->WaitForClosed());
    // Stored in one coordinate kind: what was read comes back unchanged.
    EXPECT_EQ(XmlReadInt(GetSystemConfigNode(), "KvPosX", -1), 40);
    EXPECT_EQ(XmlReadInt(GetSystemConfigNode(), "KvPosY", -1), 30);
    // The stored size is the snapped 32, not the 40 that was read. KvDirection 0 is the horizontal
    // bar.
    EXPECT_EQ(XmlReadInt(GetSystemConfigNode(), "KvSize", -1), 32);
    EXPECT_EQ(XmlReadInt(GetSystemConfigNode(), "KvDirection", -1), 0);
}

TEST_F(KvModeTest, AKvStartThatFailsEndsTheProgramWithoutShowingAWindow) {
    glbKvMode = true;
    CreateWindow("", MakeViewWindows());
    // The fake services report a failed Kv start. exec must then return 0 while the window was
    // never shown.
    services.kvStartResult = false;
    window->StartWithoutShowing();
    bool timedOut = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    watchdog.start(15000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(timedOut) << "the program did not end";
    EXPECT_FALSE(window->isVisible());
}

TEST_F(KvModeTest, FullConsoleShrinksToItsBarAndComesBack) {
    AddSchool("a", "Gym", {{"5a", {}, ""}});
    CreateWindow("<COMPUTER name=\"PC01\"/>", MakeViewWindows());
    // Written before minimising, so the bar comes up vertical.
    XmlWriteInt(GetSystemConfigNode(), "KvDirection", 1);
    window->resize(600, 500);
    window->show();
    ASSERT_TRUE(WaitFor([this] { return window->controller().sessionOpen(); }));
    // Kept so the geometry after coming back can be compared with it.
    const QRect full = window->geometry();

    window->FindAction("mmMinimieren")->trigger();
    ASSERT_TRUE(WaitFor([this] { return window->isVisible() && window->windowType() == Qt::Tool; }));
    // Outside the Kv mode all seven buttons show. With pitch 38 the vertical bar is 38 wide and 2
    // + 7 × 38 = 268 high.
    EXPECT_EQ(window->size(), QSize(38, 2 + 7 * 38));
    for (int button = kBtnDark; button < kBarButtonCount; ++button)
        EXPECT_TRUE(Button(static_cast<BarButton>(button))->isVisible()) << button;
    EXPECT_FALSE(window->menuBar()->isVisible());
    EXPECT_EQ(window->FindAction("KvZurueck")->text().toStdString(), "Zurück");
    EXPECT_TRUE(window->findChild<QAction*>("KvVertikal")->isChecked());
    orvtest::SaveScreenshot(*window, "full_bar_vertical");
    // The bar's pop-up menu on a button and on the panel, in its order; the
    // window's own menu stays away from the bar.
    auto* popup = window->findChild<QMenu*>("KvPopupMenu");
    // A visible separator is written as "-" and a hidden one as "(-)". A submenu is named by its
    // menu's object name, and any other item by its action's object name.
    std::vector<std::string> order;
    for (QAction* action : popup->actions()) {
        if (action->isSeparator())
            order.push_back(action->isVisible() ? "-" : "(-)");
        else
            order.push_back(action->menu() ? action->menu()->objectName().toStdString() : action->objectName().toStdString());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"KvZurueck", "(-)", "Darstellung2", "-", "pmRoomConfigKv", "-",
                                               "MenuItem15", "MenuItem17", "MenuItem18", "-", "pmKvHelp"}));
    // Both a button and the panel must open KvPopupMenu, never jolPopupMenu. The popup is closed
    // before the next target, so the next wait sees a fresh opening.
    for (QWidget* target : {static_cast<QWidget*>(Button(kBtnSound)), window->findChild<QWidget*>("sbPanel")}) {
        SCOPED_TRACE(target->objectName().toStdString());
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(3, 3), target->mapToGlobal(QPoint(3, 3)));
        QApplication::sendEvent(target, &click);
        ASSERT_TRUE(WaitFor([&] { return popup->isVisible(); }));
        EXPECT_FALSE(window->findChild<QMenu*>("jolPopupMenu")->isVisible());
        popup->close();
        ASSERT_TRUE(WaitFor([&] { return !popup->isVisible(); }));
    }
    // Nobody is logged on: the mosaic button opens nothing.
    Button(kBtnMosaik)->click();
    // With no viewers the click opens no mosaic.
    EXPECT_FALSE(window->views().IsMosaicShown());

    // Coming back restores the class face, the menu bar and the exact geometry from before the
    // shrink.
    window->FindAction("KvZurueck")->trigger();
    ASSERT_TRUE(WaitFor([this] { return window->isVisible() && window->windowType() != Qt::Tool; }));
    EXPECT_EQ(window->controller().state().face, MainFace::Class);
    EXPECT_EQ(window->geometry(), full);
    EXPECT_TRUE(window->menuBar()->isVisible());
    // The restored console ends its session without asking.
    log.clear();
    // OnClose must return true with no message box shown.
    EXPECT_TRUE(window->controller().OnClose());
    EXPECT_TRUE(boxes().Shown().empty());
}

TEST_F(KvModeTest, ABarStoredFarOffTheScreenIsPulledBackOntoIt) {
    AddSchool("a", "Gym", {{"5a", {}, ""}});
    CreateWindow("<COMPUTER name=\"PC01\"/>", MakeViewWindows());
    // A hand-edited or damaged system configuration.
    XmlWriteInt(GetSystemConfigNode(), "KvPosX", INT_MAX - 50);
    XmlWriteInt(GetSystemConfigNode(), "KvPosY", INT_MAX - 20);
    window->show();
    ASSERT_TRUE(WaitFor([this] { return window->controller().sessionOpen(); }));

    window->FindAction("mmMinimieren")->trigger();
    ASSERT_TRUE(WaitFor([this] { return window->isVisible() && window->windowType() == Qt::Tool; }));
    // The test checks the frame rather than only the client area, so the decoration must also lie
    // on the available screen area.
    const QRect area = window->screen()->availableGeometry();
    EXPECT_TRUE(area.contains(window->frameGeometry())) << window->frameGeometry().x() << ","
                                                         << window->frameGeometry().y();
}

}  // namespace
