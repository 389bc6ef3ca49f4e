// The whole road of a class session on loopback: the console's controller
// and its real services open a class from a data folder, the advertiser
// starts the student server and announces it, simulated students find the
// port in the advert, log on and appear in the caption, take the teacher's
// locks, and are released and disconnected when the session ends.
#include "console/mainwindow/MainController.h"

#include "classroom/Advertiser.h"
#include "classroom/KemCmdHandler.h"
#include "classroom/LockTypes.h"
#include "classroom/MainThreadInvoker.h"
#include "classroom/NetworkIdentity.h"
#include "classroom/SrvCmdHandler.h"
#include "classroom/TcpConn.h"
#include "console/mainwindow/MainCommands.h"
#include "console/mainwindow/MainWindowTexts.h"
#include "console/session/SessionServices.h"
#include "console/studentlist/ConsoleStudentCommands.h"
#include "console/views/ConsoleViews.h"
#include "tests/console/MainWindowFixture.h"
#include "tests/console/mainwindow/MainCommandsFakes.h"
#include "tests/support/FakeConsole.h"
#include "tests/support/SimulatedStudent.h"
#include "tests/support/StudentWire.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <charconv>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The event loop that carries datagrams and timers, for the whole run.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override { m_app = std::make_unique<QCoreApplication>(m_argc, m_argv); }
    void TearDown() override { m_app.reset(); }

private:
    int m_argc = 1;
    char m_name[5] = "test";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QCoreApplication> m_app;
};

[[maybe_unused]] ::testing::Environment* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

class ConsoleSessionNetTest : public orvtest::MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        SetOwnNetworkIdentity(&m_identity);
        m_savedPing = TTcpConn::DefaultRecvTimeout();
        AddSchool("a", "Gym", {{"5a", {{"Anna", "Berg"}, {"Carl", "Adler"}}, ""}});
        root().WriteFile("common/ORV/Vandel/OrvVandel.xml",
                         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Root>\r\n  <Config></Config>\r\n"
                         "<Room name=\"R1\"></Room>\r\n</Root>\r\n");
        ASSERT_TRUE(LoadConfigs());
        InitCommandHandler();

        m_advertPort = FakeConsole::FreeUdpPort();
        ASSERT_NE(m_advertPort, 0);
        // Listens on the advert port as the student PCs do.
        m_ear = std::make_unique<FakeConsole>(m_advertPort);
        ASSERT_TRUE(m_ear->IsReady());

        AdvertiserEnvironment env;
        env.settings = [this] {
            AdvertSettings settings;
            settings.target = "127.255.255.255";
            settings.advertPort = m_advertPort;
            settings.timeoutMs = kAdvertIntervalMaxMs;
            settings.tcpPort = 0;  // any free port; the advert names it
            return settings;
        };
        env.subnetBroadcasts = [] { return std::vector<std::string>{}; };
        // Nothing leaves the loopback network.
        env.sendTap = [](const std::string& address, uint16_t, const std::string&) {
            return address.rfind("127.", 0) == 0;
        };
        env.dataModuleReady = [] { return glbDataModule != nullptr; };
        env.invoker = &m_invoker;
        env.handlerTable = &glbKemCmdHandler();
        env.changedHandler = [this](const TListChange&) {
            if (m_controller) m_controller->RefreshUserList();
        };
        ConsoleContextSetup setup;
        setup.netResources = &netResources;
        setup.advertiser = env;
        context.emplace(std::move(setup));
        ASSERT_NE(context->Advertiser(), nullptr);
        ASSERT_EQ(glbAdvertiser, context->Advertiser());
        m_services.emplace(*context);
        m_studentCommands.emplace(&context->StudentList());
        m_views.emplace(*m_studentCommands, ViewWindows{});
        m_commands.emplace(m_commandsHost, m_share, *m_views, &context->StudentList());
        m_controller = std::make_unique<MainController>(view, *m_services, *m_views, *m_commands, *m_studentCommands);
    }

    void TearDown() override {
        m_students.clear();
        m_controller.reset();
        m_commands.reset();
        m_views.reset();
        m_studentCommands.reset();
        m_services.reset();
        context.reset();
        m_ear.reset();
        TTcpConn::SetDefaultRecvTimeout(m_savedPing);
        SetOwnNetworkIdentity(nullptr);
        MainWindowFixture::TearDown();
    }

    // Runs the event loop and the server's calls into the main thread until
    // done() or the time-out.
    bool Pump(const std::function<bool()>& done, std::chrono::milliseconds timeout = 15s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            m_invoker.Pump();
        }
        return true;
    }

    // The student server's port as the advert names it; 0 when none came.
    uint16_t AdvertisedPort() {
        if (!m_ear->WaitForFromConsole("add", 1)) return 0;
        const std::string text = m_ear->LastFromConsole("add")->element.Attr("server");
        uint16_t port = 0;
        std::from_chars(text.data(), text.data() + text.size(), port);
        return port;
    }

    SimulatedStudent& AddStudent(const std::string& pc, const std::string& name, const std::string& vorname) {
        StudentIdentity identity;
        identity.pc = pc;
        identity.user = vorname;
        identity.name = name;
        identity.vorname = vorname;
        m_students.push_back(std::make_unique<SimulatedStudent>(identity));
        return *m_students.back();
    }

    CKemUser* EntryOf(const std::string& pc) {
        CAutoCritSec guard(&glbKemUserList->LockSection());
        return glbKemUserList->FindByComputer(pc);
    }

    const std::string& Caption() const { return m_controller->state().caption; }
    bool CaptionEndsWith(const std::string& tail) const {
        const std::string& caption = Caption();
        return caption.size() >= tail.size() && caption.compare(caption.size() - tail.size(), tail.size(), tail) == 0;
    }

    // The elements a student received after the first one named after, as
    // name and block value.
    static std::vector<std::string> After(const SimulatedStudent& student, const std::string& after) {
        std::vector<std::string> out;
        bool seen = false;
        for (const WireElement& e : student.Received()) {
            if (seen) out.push_back(e.name + " " + e.Attr("block"));
            if (!seen && e.name == after) seen = true;
        }
        return out;
    }

    const NetworkIdentity m_identity{"TEACHER", "lehrer", {"192.0.2.10"}};
    uint32_t m_savedPing = 0;
    uint16_t m_advertPort = 0;
    CMainThreadInvoker m_invoker;
    std::unique_ptr<FakeConsole> m_ear;
    std::optional<SessionServices> m_services;
    // The console's own student commands, views (without windows) and
    // command set, as the main window makes them.
    std::optional<ConsoleStudentCommands> m_studentCommands;
    std::optional<ConsoleViews> m_views;
    orvtest::FakeCommandsHost m_commandsHost;
    orvtest::FakeExchangeShare m_share;
    std::optional<MainCommands> m_commands;
    std::unique_ptr<MainController> m_controller;
    std::vector<std::unique_ptr<SimulatedStudent>> m_students;
};

TEST_F(ConsoleSessionNetTest, StudentsLogOnTakeLocksAndAreReleasedWhenTheSessionEnds) {
    // The one class of the one school opens at once.
    ASSERT_TRUE(m_controller->OnShow());
    m_controller->StartConsole();
    ASSERT_EQ(m_controller->state().face, MainFace::Class);
    ASSERT_TRUE(m_controller->sessionOpen());
    EXPECT_TRUE(m_services->IsAdvertising());
    EXPECT_TRUE(CaptionEndsWith("  0 von 2")) << Caption();

    const uint16_t port = AdvertisedPort();
    ASSERT_NE(port, 0);
    SimulatedStudent& anna = AddStudent("PC11", "Berg", "Anna");
    SimulatedStudent& carl = AddStudent("PC12", "Adler", "Carl");
    ASSERT_TRUE(anna.Connect(port));
    ASSERT_TRUE(carl.Connect(port));
    ASSERT_TRUE(Pump([&] { return CaptionEndsWith("  2 von 2"); })) << Caption();

    // The greeting, the share state and the student's locks, in this order.
    for (SimulatedStudent* student : {&anna, &carl}) {
        ASSERT_TRUE(student->WaitFor("SetBlock"));
        const std::vector<WireElement> got = student->Received();
        ASSERT_GE(got.size(), 3u);
        EXPECT_EQ(got[0].name, "Identify");
        EXPECT_EQ(got[0].Attr("identified"), "1");
        EXPECT_EQ(got[1].raw, WriteWireElement("CloseShare"));
        EXPECT_EQ(got[2].name, "SetBlock");
    }

    // The teacher locks Anna's screen and everybody's sound, as the list's
    // cells do.
    ConsoleStudentCommands& commands = *m_studentCommands;
    CKemUser* annaEntry = EntryOf("PC11");
    ASSERT_NE(annaEntry, nullptr);
    commands.SetBlock(annaEntry, kLockPc, true);
    commands.SetBlockAll(kLockSound, true);
    ASSERT_TRUE(anna.WaitFor("BlockPc"));
    EXPECT_EQ(anna.WaitFor("BlockPc")->Attr("block"), "1");
    ASSERT_TRUE(carl.WaitFor("BlockSound"));
    ASSERT_TRUE(anna.WaitFor("BlockSound"));
    EXPECT_EQ(carl.Count("BlockPc"), 0u);
    // The students' reports reach the entries.
    ASSERT_TRUE(Pump([&] { return annaEntry->IsBlocked(kLockPc) && annaEntry->IsBlocked(kLockSound); }));
    CKemUser* carlEntry = EntryOf("PC12");
    ASSERT_NE(carlEntry, nullptr);
    ASSERT_TRUE(Pump([&] { return carlEntry->IsBlocked(kLockSound); }));
    EXPECT_FALSE(carlEntry->IsBlocked(kLockPc));

    // Ending the session asks once; Yes releases and disconnects everybody.
    boxes().Answer(kIdYes);
    EXPECT_TRUE(m_controller->OnClose());
    ASSERT_EQ(boxes().Shown().size(), 1u);
    EXPECT_EQ(boxes().Shown()[0].text, kEndSessionQuestion);
    for (SimulatedStudent* student : {&anna, &carl}) {
        ASSERT_TRUE(student->WaitForClosed());
        const std::vector<std::string> tail = After(*student, "BlockSound");
        const std::vector<std::string> expected = {"CloseShare ", "BlockPc 0"};
        EXPECT_EQ(tail, expected) << student->Identity().pc;
    }
    EXPECT_FALSE(m_services->IsAdvertising());
    EXPECT_EQ(context->Advertiser()->ControlServer(), nullptr);
    EXPECT_TRUE(m_ear->WaitForFromConsole("del", 1));
}

}  // namespace
