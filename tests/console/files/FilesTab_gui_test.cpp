// The files tab in the real main window, with simulated students on a
// loopback server: distribute a folder whose names hold "ş" and "€",
// collect from the selected students only, return a corrected file, cancel
// a running transfer, and refuse a name the students cannot receive. The
// transfer button's caption follows each transfer, and every transfer ends
// within a bound. Pictures of the tab during a transfer and of the rebuilt
// select menu are written for review.
#include "console/files/FilesTab.h"

#include "classroom/DistributionPackage.h"
#include "classroom/TransferConstants.h"
#include "console/files/FilesTabTexts.h"
#include "console/studentlist/StudentListTexts.h"
#include "schooldata/KemXml.h"
#include "tests/console/FilesTabGuiFixture.h"
#include "tests/support/Screenshots.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QMenu>
#include <QPainter>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;
using orvtest::Bytes;
using orvtest::FilesTabTest;
using orvtest::ReadBytes;

TEST_F(FilesTabTest, DistributesAFolderWithForeignNamesAndTheCaptionFollows) {
    const std::string folder = glbKemXml->GetAusteilenDir() + "/Projekt €";
    root().MakeFolder("x");
    fs::create_directories(folder + "/Bilder");
    std::ofstream(folder + "/Übung-ş.txt", std::ios::binary) << Bytes(300000, 'a');
    std::ofstream(folder + "/Bilder/karte.png", std::ios::binary) << Bytes(200000, 'b');
    SimulatedStudent& anna = AddStudent("Berg", "Anna", "PC01");
    SimulatedStudent& carl = AddStudent("Adler", "Carl", "PC02");
    // Slow enough to be seen running.
    anna.SetReplyDelay(5ms);
    carl.SetReplyDelay(5ms);
    ShowFilesTab();
    EXPECT_EQ(Caption(), kTransferStartCaption);

    Files().AddFolderLine(folder);
    TransferButton()->click();
    for (const auto& box : boxes().Shown()) ADD_FAILURE() << box.text;
    EXPECT_EQ(Caption(), kTransferCancelCaption);
    EXPECT_EQ(Files().TransferActive(), kTransferDistribute);
    const std::string package = ReadBytes(GetPackagePath(kPackagePrefix));
    ASSERT_FALSE(package.empty());
    ASSERT_TRUE(Pump([&] { return Entry("PC01")->GetTransferProgress() > 0; }));
    orvtest::SaveScreenshot(*window, "files_tab_transfer");

    ASSERT_TRUE(Pump([&] { return Ended(); }, 60s)) << "the distribution did not end";
    EXPECT_EQ(Caption(), kTransferStartCaption);
    // Nobody reads the package any more: it does not wait for the next start.
    EXPECT_FALSE(fs::exists(GetPackagePath(kPackagePrefix)));
    for (const char* pc : {"PC01", "PC02"}) {
        EXPECT_EQ(ReadBytes(root().Path(std::string("pc/") + pc + "/KEM-Dateiaustausch/AusteilenKemPackTmp.zip")), package)
            << pc;
        EXPECT_EQ(Entry(pc)->GetTransferProgress(), 100) << pc;
    }
    EXPECT_TRUE(boxes().Shown().empty());
}

TEST_F(FilesTabTest, CollectsFromTheSelectedStudentsOnlyAndReturnsTheCorrectedFile) {
    SimulatedStudent& anna = AddStudent("Berg", "Anna", "PC01");
    SimulatedStudent& carl = AddStudent("Adler", "Carl", "PC02");
    root().WriteFile("pc/PC01/Aufsatz.txt", "Annas Aufsatz");
    root().WriteFile("pc/PC02/Aufsatz.txt", "Carls Aufsatz");
    Entry("PC02")->TransferSelected = false;
    ShowFilesTab();
    ChooseAction(1);
    TransferButton()->click();
    // A collect can be cancelled like a distribution until it ends.
    EXPECT_EQ(Caption(), kTransferCancelCaption);
    EXPECT_EQ(Files().TransferActive(), kTransferCollect);
    ASSERT_TRUE(anna.WaitFor("ListFile", 1, 10s));
    const std::string collected = glbKemXml->GetEinsammelnDir() + "/Aufsatz_(Berg,Anna).txt";
    ASSERT_TRUE(Pump([&] { return fs::exists(collected) && Ended(); }, 30s)) << "the collection did not end";
    EXPECT_EQ(ReadBytes(collected), "Annas Aufsatz");
    EXPECT_EQ(carl.Count("ListFile"), 0u);
    EXPECT_FALSE(fs::exists(glbKemXml->GetEinsammelnDir() + "/Aufsatz_(Adler,Carl).txt"));
    EXPECT_EQ(Caption(), kTransferStartCaption);

    // The teacher's corrected copy goes back to its owner and leaves the
    // return folder.
    const std::string corrected = glbKemXml->GetZurueckgebenDir() + "/Aufsatz_(Berg,Anna).txt";
    std::ofstream(corrected, std::ios::binary) << "Annas Aufsatz, korrigiert";
    ChooseAction(2);
    TransferButton()->click();
    EXPECT_EQ(Files().TransferActive(), kTransferReturn);
    ASSERT_TRUE(Pump([&] { return !fs::exists(corrected) && Ended(); }, 30s)) << "the return did not end";
    EXPECT_EQ(ReadBytes(root().Path("pc/PC01/KEM-Dateiaustausch/Aufsatz.txt")), "Annas Aufsatz, korrigiert");
    EXPECT_FALSE(fs::exists(root().Path("pc/PC02/KEM-Dateiaustausch/Aufsatz.txt")));
    EXPECT_TRUE(boxes().Shown().empty());
}

TEST_F(FilesTabTest, CancelAsksAndStopsTheRunningDistribution) {
    // Sent as it is, without packing: many blocks.
    const std::string file = glbKemXml->GetAusteilenDir() + "/gross.zip";
    std::ofstream(file, std::ios::binary) << Bytes(3000000, 'c');
    SimulatedStudent& anna = AddStudent("Berg", "Anna", "PC01");
    anna.SetReplyDelay(20ms);
    ShowFilesTab();
    Files().FileMenuItemClick(file);
    TransferButton()->click();
    ASSERT_EQ(Caption(), kTransferCancelCaption);
    ASSERT_TRUE(Pump([&] { return anna.Count("WriteFile") >= 3; }));

    boxes().Answer(kIdNo);
    TransferButton()->click();
    EXPECT_EQ(Files().TransferActive(), kTransferDistribute);
    boxes().Answer(kIdYes);
    TransferButton()->click();
    ASSERT_EQ(boxes().Shown().size(), 2u);
    EXPECT_EQ(boxes().Shown()[1].text, kCancelQuestion);
    EXPECT_EQ(Caption(), kTransferStartCaption);
    EXPECT_TRUE(Entry("PC01")->IsTransferCancelled());
    // The student's next answer ends the chain; nothing follows it.
    const size_t sent = anna.Count("WriteFile");
    Pump([] { return false; }, 500ms);
    EXPECT_LE(anna.Count("WriteFile"), sent + 1);
    EXPECT_LT(anna.Count("WriteFile"), 3000000u / 32768u);
}

TEST_F(FilesTabTest, ANameTheStudentsCannotReceiveIsRefusedBeforeAnythingIsSent) {
    const std::string file = glbKemXml->GetAusteilenDir() + "/Lösung-ş.zip";
    std::ofstream(file, std::ios::binary) << "PK";
    SimulatedStudent& anna = AddStudent("Berg", "Anna", "PC01");
    ShowFilesTab();
    Files().FileMenuItemClick(file);
    TransferButton()->click();
    ASSERT_EQ(boxes().Shown().size(), 1u);
    EXPECT_EQ(boxes().Shown()[0].text, std::string(kUnsendablePathBegin) + file + kUnsendablePathEnd);
    EXPECT_EQ(Caption(), kTransferStartCaption);
    Pump([] { return false; }, 300ms);
    EXPECT_EQ(anna.Count("WriteFile"), 0u);
}

TEST_F(FilesTabTest, AChosenFileThatIsGoneSendsNothingAndSaysSo) {
    const std::string kept = glbKemXml->GetAusteilenDir() + "/Aufgabe.txt";
    const std::string gone = glbKemXml->GetAusteilenDir() + "/Lösung.txt";
    std::ofstream(kept) << "a";
    std::ofstream(gone) << "b";
    SimulatedStudent& anna = AddStudent("Berg", "Anna", "PC01");
    ShowFilesTab();
    Files().FileMenuItemClick(kept);
    Files().FileMenuItemClick(gone);
    fs::remove(gone);
    TransferButton()->click();
    ASSERT_EQ(boxes().Shown().size(), 1u);
    EXPECT_EQ(boxes().Shown()[0].text, std::string(kPackageFailed) + "\r\n\r\n" + gone);
    EXPECT_EQ(Caption(), kTransferStartCaption);
    Pump([] { return false; }, 300ms);
    EXPECT_EQ(anna.Count("WriteFile"), 0u);
}

// The teacher's file disappears while the students still read it: every
// row keeps the failure with a mark beside a bar of what arrived, and one
// box at the end lists each student's file with the reason.
TEST_F(FilesTabTest, ASourceThatDisappearsMidWayShowsInEveryRowAndInOneBox) {
    const std::string file = StartSlowDistribution('g');
    ASSERT_FALSE(HasFailure());
    fs::remove(file);
    ASSERT_TRUE(Pump([&] { return Ended() && !boxes().Shown().empty(); }, 30s)) << "the distribution did not end";
    window->RefreshUserList();
    orvtest::SaveScreenshot(*window, "files_tab_failed");

    ASSERT_EQ(boxes().Shown().size(), 1u);
    EXPECT_EQ(boxes().Shown()[0].caption, kErrorCaption);
    EXPECT_EQ(BoxTexts()[0],
              "Nicht übertragen:\r\n"
              "Anna Berg\r\n"
              "    gross.zip: während der Übertragung geändert\r\n"
              "Carl Adler\r\n"
              "    gross.zip: während der Übertragung geändert");
    for (const char* pc : {"PC01", "PC02"}) {
        const CellVisual cell = StatusCell(pc);
        EXPECT_EQ(cell.kind, CellKind::Progress) << pc;
        EXPECT_TRUE(cell.failed) << pc;
        EXPECT_EQ(cell.text, kTransferFailedMark) << pc;
        EXPECT_GT(cell.progress, 0) << pc;
        EXPECT_LT(cell.progress, 100) << pc;
    }
    EXPECT_EQ(StatusHint("PC01"), "Dateitransfer von \"Anna Berg\" fehlgeschlagen: 1 Datei(en)");
}

// A student PC that stops reading (halted) holds nobody up: the others
// finish, it fails within the deadline, the transfer ends with a box, and
// the student stays connected. A compressed file goes as it is, so the end
// of the transfer must leave the teacher's own file alone.
TEST_F(FilesTabTest, AStudentThatStopsReadingEndsTheDistributionWithinTheDeadline) {
    const std::string file = glbKemXml->GetAusteilenDir() + "/gross.zip";
    const std::string bytes = Bytes(400000, 'h');
    std::ofstream(file, std::ios::binary) << bytes;
    SimulatedStudent& anna = AddStudent("Berg", "Anna", "PC01");
    SimulatedStudent& carl = AddStudent("Adler", "Carl", "PC02");
    carl.SetReading(false);
    ShowFilesTab();
    Files().FileMenuItemClick(file);
    TransferButton()->click();
    ASSERT_EQ(Files().TransferActive(), kTransferDistribute);
    // Only Carl is left; the deadline, shortened now, ends the transfer.
    ASSERT_TRUE(Pump([&] { return Entry("PC01")->IsTransferEnded(); }, 30s));
    EXPECT_EQ(Files().TransferActive(), kTransferDistribute);
    server->Server().SetTransferStallMs(1000);
    ASSERT_TRUE(Pump([&] { return Ended() && !boxes().Shown().empty(); }, 30s)) << "the distribution did not end";

    EXPECT_TRUE(ReadBytes(root().Path("pc/PC01/KEM-Dateiaustausch/gross.zip")) == bytes);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Nicht übertragen:\r\nCarl Adler\r\n    gross.zip: keine Antwort"});
    EXPECT_FALSE(StatusCell("PC01").failed);
    EXPECT_EQ(StatusCell("PC01").progress, 100);
    EXPECT_TRUE(StatusCell("PC02").failed);
    EXPECT_TRUE(Row("PC02")->LoggedOn());
    EXPECT_FALSE(carl.IsClosedByPeer());
    EXPECT_TRUE(ReadBytes(file) == bytes);
    EXPECT_EQ(anna.Count("WriteFile"), bytes.size() / 32768 + 2);
}

// The student's own error names the file; the row keeps the failure and
// the box at the end lists it with the student's message.
TEST_F(FilesTabTest, ACollectWithAStudentErrorShowsItInTheRowAndBothBoxes) {
    SimulatedStudent& anna = AddStudent("Berg", "Anna", "PC01");
    AddStudent("Adler", "Carl", "PC02");
    root().WriteFile("pc/PC01/Aufsatz.txt", "Annas Aufsatz");
    root().WriteFile("pc/PC02/Aufsatz.txt", "Carls Aufsatz");
    anna.SetListExtraLines({"FILE|fehlt.txt|10"});
    ShowFilesTab();
    ChooseAction(kActionCollect);
    TransferButton()->click();
    ASSERT_TRUE(Pump([&] { return Ended() && boxes().Shown().size() == 2; }, 30s)) << "the collect did not end";

    EXPECT_TRUE(Shown("Fehler von Anna Berg\r\nDatei nicht gefunden\r\nDatei: fehlt.txt")) << BoxTexts()[0];
    EXPECT_TRUE(Shown("Nicht übertragen:\r\nAnna Berg\r\n    fehlt.txt: Meldung des Schülers: Datei nicht gefunden"));
    EXPECT_TRUE(StatusCell("PC01").failed);
    EXPECT_LT(StatusCell("PC01").progress, 100);
    EXPECT_FALSE(StatusCell("PC02").failed);
    EXPECT_EQ(StatusCell("PC02").progress, 100);
    EXPECT_TRUE(fs::exists(glbKemXml->GetEinsammelnDir() + "/Aufsatz_(Berg,Anna).txt"));
}

TEST_F(FilesTabTest, SelectMenuIsRebuiltFromTheClassFolders) {
    const std::string folder = glbKemXml->GetAusteilenDir();
    std::ofstream(folder + "/Arbeitsblatt.pdf") << "p";
    fs::create_directories(folder + "/Mathe");
    std::ofstream(folder + "/Mathe/Brüche.odt") << "b";
    std::ofstream(folder + "/Mathe/Prozent.odt") << "p";
    ShowFilesTab();
    auto* menu = window->findChild<QMenu*>("mmAuswaehlen");
    ASSERT_NE(menu, nullptr);
    QStringList captions;
    for (QAction* action : menu->actions()) captions << action->text();
    EXPECT_EQ(captions, (QStringList{"Datei(en) wählen...", "Verzeichnis wählen...", "", "Mathe", "Arbeitsblatt.pdf"}));
    menu->popup(window->mapToGlobal(QPoint(20, 20)));
    QMenu* sub = menu->actions()[3]->menu();
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(sub->actions().size(), 3);
    EXPECT_EQ(sub->actions()[0]->text(), "Alle");
    sub->popup(menu->geometry().topRight());
    QCoreApplication::processEvents();
    QPixmap picture(menu->width() + sub->width() + 4, std::max(menu->height(), sub->height()));
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.drawPixmap(0, 0, menu->grab());
        painter.drawPixmap(menu->width() + 4, 0, sub->grab());
    }
    orvtest::SaveScreenshot(picture, "select_menu");
    sub->close();
    menu->close();

    // The menu's file item adds its line.
    sub->actions()[1]->trigger();
    EXPECT_EQ(Files().Lines(), std::vector<std::string>{"Datei: " + folder + "/Mathe/Brüche.odt"});
}

TEST_F(FilesTabTest, ARebuiltSelectMenuKeepsNoSubMenuOfTheLastBuild) {
    const std::string folder = glbKemXml->GetAusteilenDir();
    for (const char* sub : {"Mathe", "Deutsch"}) {
        fs::create_directories(folder + "/" + sub);
        std::ofstream(folder + "/" + sub + "/a.odt") << "a";
        std::ofstream(folder + "/" + sub + "/b.odt") << "b";
    }
    ShowFilesTab();
    auto* menu = window->findChild<QMenu*>("mmAuswaehlen");
    ASSERT_NE(menu, nullptr);
    // Every change back to "Austeilen" builds the menu anew.
    for (int round = 0; round < 3; ++round) {
        ChooseAction(kActionCollect);
        ChooseAction(kActionDistribute);
    }
    int shown = 0;
    for (QAction* action : menu->actions()) shown += action->menu() != nullptr ? 1 : 0;
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(menu->findChildren<QMenu*>().size(), 2);
}

// The actions are bold, wider than the box measures them: the pop-up shows
// each whole ("Zurückgeben", not "Zurü…eben").
TEST_F(FilesTabTest, TheActionListShowsEveryActionWhole) {
    Child<QTabBar>("TabSet1")->setCurrentIndex(kTabFiles);
    auto* actions = Child<QComboBox>("cbFileAction");
    ASSERT_TRUE(WaitFor([&] { return actions->isVisible(); }));
    actions->showPopup();
    QAbstractItemView* popup = actions->view();
    ASSERT_TRUE(WaitFor([&] { return popup->isVisible(); }));
    for (int row = 0; row < actions->count(); ++row) {
        const QModelIndex index = popup->model()->index(row, 0);
        // The width the style asks for the item in its own font.
        EXPECT_GE(popup->viewport()->width(), popup->sizeHintForIndex(index).width())
            << actions->itemText(row).toStdString();
    }
    orvtest::SaveScreenshot(*popup->window(), "files_action_list");
    actions->hidePopup();
}

}  // namespace
