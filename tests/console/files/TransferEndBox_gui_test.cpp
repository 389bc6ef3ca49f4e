// The box at the end of a transfer, in the real main window with simulated
// students on a loopback server: it tells everything that did not go as
// asked and only what is true, whatever the log keeps. A long list is whole
// behind the box's details; a cancel says per student what was not
// delivered or collected; a return says which files stay and why, and sends
// nothing through a link; a student's own message keeps its lines; and the
// box never opens on top of a student's error box. A picture of the box with
// its details open is written for review.
#include "console/files/FilesTab.h"

#include "base/LogIntf.h"
#include "base/NetText.h"
#include "classroom/KemUser.h"
#include "console/files/FilesTabTexts.h"
#include "console/studentlist/StudentListTexts.h"
#include "schooldata/KemXml.h"
#include "tests/console/FilesTabGuiFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ModalBoxes.h"
#include "tests/support/Screenshots.h"
#include "ui/GermanDialogTexts.h"
#include "ui/QtMessageBoxPresenter.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;
using orvtest::Bytes;
using orvtest::FilesTabTest;
using orvtest::ReadBytes;

class TransferEndBoxTest : public FilesTabTest {
protected:
    // The box shown last whose text begins so.
    std::optional<MessageBoxRequest> Box(const std::string& begin) {
        std::optional<MessageBoxRequest> found;
        for (const MessageBoxRequest& box : boxes().Shown())
            if (box.text.starts_with(begin)) found = box;
        return found;
    }
    bool BoxShown(const std::string& begin) { return Box(begin).has_value(); }
    // A class member whose PC is not logged on.
    void AddAbsentMember(const std::string& name, const std::string& vorname, const std::string& pc) {
        auto* entry = new CKemUser(name, vorname, "", pc);
        ASSERT_GE(glbKemUserList->Add(entry), 0);
        window->RefreshUserList();
    }
    std::string Collected(const std::string& name) { return glbKemXml->GetEinsammelnDir() + "/" + name; }
    void Start(int action) {
        ShowFilesTab();
        ChooseAction(action);
        TransferButton()->click();
    }
};

// Far more files fail than the box's text can show, and a collected file
// had to take another name: with the log off, every one of them is in the
// box's request, and the box shown leaves out whole entries only, counts
// exactly those and holds every one in its details. The picture shows the
// box with its details open.
TEST_F(TransferEndBoxTest, ALongListIsWholeInTheBoxWithTheLogOff) {
    ASSERT_FALSE(GlobalLogIntf().IsFileOpen() || GlobalLogIntf().IsStdErrOpen() || GlobalLogIntf().IsNetOpen());
    SimulatedStudent& anna = AddStudent("Berg", "Anna", "PC01");
    root().WriteFile("pc/PC01/Aufsatz.txt", "neu");
    // Something other than a file under its name: it is stored under another.
    fs::create_directories(Collected("Aufsatz_(Berg,Anna).txt"));
    std::vector<std::string> missing;
    for (int i = 0; i < 60; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "fehlt-%02d.txt", i);
        missing.push_back(name);
    }
    std::vector<std::string> lines;
    for (const std::string& name : missing) lines.push_back("FILE|" + name + "|10");
    anna.SetListExtraLines(lines);
    Start(kActionCollect);
    ASSERT_TRUE(Pump([&] { return Ended() && BoxShown("Nicht übertragen:"); }, 60s)) << "the collect did not end";

    const MessageBoxRequest box = *Box("Nicht übertragen:");
    EXPECT_EQ(box.caption, kErrorCaption);
    for (const std::string& name : missing)
        EXPECT_NE(std::string::npos, box.text.find("    " + name + ": Meldung des Schülers: Datei nicht gefunden\r\n"))
            << name;
    EXPECT_NE(std::string::npos,
              box.text.find("\r\n\r\nBeim Einsammeln umbenannt:\r\nAnna Berg\r\n    Aufsatz.txt → Aufsatz_(Berg,Anna)"))
        << box.text;
    EXPECT_EQ(std::string::npos, box.text.find("weitere"));
    EXPECT_EQ(box.lineKinds.size(), SplitLines(box.text).size());

    // The box as the teacher sees it: the count it names is what it leaves
    // out, and its details, opened, hold every entry.
    UseGermanQtTexts(*QCoreApplication::instance());
    std::unique_ptr<QMessageBox> shown = QtMessageBoxPresenter::BuildBox(box);
    const std::string text = shown->text().toStdString();
    size_t entriesShown = text.find("    Aufsatz.txt → ") != std::string::npos ? 1 : 0;
    for (const std::string& name : missing) entriesShown += text.find("    " + name + ": ") != std::string::npos ? 1 : 0;
    const size_t more = missing.size() + 1 - entriesShown;
    ASSERT_GT(more, 0u) << text;
    EXPECT_TRUE(text.ends_with("\n\n... und " + std::to_string(more) + " weitere (siehe Details)")) << text;
    const std::string details = shown->detailedText().toStdString();
    for (const std::string& name : missing)
        EXPECT_NE(std::string::npos, details.find("    " + name + ": Meldung des Schülers: Datei nicht gefunden\n"))
            << name;
    EXPECT_NE(std::string::npos, details.find("\n    Aufsatz.txt → Aufsatz_(Berg,Anna)")) << details;
    shown->show();
    for (QAbstractButton* button : shown->buttons())
        if (shown->buttonRole(button) == QMessageBox::ActionRole) button->click();
    QCoreApplication::processEvents();
    orvtest::SaveScreenshot(*shown, "transfer_end_box_details");
}

// The student program's message of two lines stays two lines in its box
// and in the end box's entry a visible separator, as in the log.
TEST_F(TransferEndBoxTest, AStudentsMessageKeepsItsLines) {
    LogCapture log;
    SimulatedStudent& anna = AddStudent("Berg", "Anna", "PC01");
    anna.SetFileError("Boom\r\nzweite Zeile");
    anna.SetListExtraLines({"FILE|kaputt.txt|10"});
    Start(kActionCollect);
    ASSERT_TRUE(Pump([&] { return Ended() && BoxShown("Nicht übertragen:"); }, 30s)) << "the collect did not end";
    EXPECT_TRUE(BoxShown("Fehler von Anna Berg\r\nBoom\r\nzweite Zeile\r\nDatei: kaputt.txt"));
    EXPECT_EQ(Box("Nicht übertragen:")->text,
              "Nicht übertragen:\r\nAnna Berg\r\n    kaputt.txt: Meldung des Schülers: Boom | zweite Zeile");
    EXPECT_TRUE(log.Contains("SrvFileWriteHandler: Fehler von Anna Berg | Boom | zweite Zeile | Datei: kaputt.txt"))
        << log.Text();
}

// A student's error box is still open when the transfer ends: the end box
// waits until it is answered, and never two boxes are open at once.
TEST_F(TransferEndBoxTest, TheEndBoxOpensOnlyOnceTheStudentsBoxIsAnswered) {
    SimulatedStudent& anna = AddStudent("Berg", "Anna", "PC01");
    SimulatedStudent& carl = AddStudent("Adler", "Carl", "PC02");
    root().WriteFile("pc/PC01/Aufsatz.txt", "Annas Aufsatz");
    anna.SetListExtraLines({"FILE|kaputt.txt|10"});
    root().WriteFile("pc/PC02/Film.bin", Bytes(400000, 'f'));
    carl.SetReplyDelay(20ms);
    orvtest::ModalBoxes modal([this] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        server->Invoker().Pump();
    });
    modal.release = [this] { return Ended(); };
    Start(kActionCollect);
    ASSERT_TRUE(Pump([&] { return Ended() && BoxShown("Nicht übertragen:"); }, 60s)) << "the collect did not end";
    EXPECT_EQ(modal.mostOpen, 1);
    EXPECT_EQ(modal.events, (std::vector<std::string>{"auf: Fehler von Anna Berg", "zu: Fehler von Anna Berg",
                                                      "auf: Nicht übertragen:", "zu: Nicht übertragen:"}));
    EXPECT_EQ(ReadBytes(Collected("Film_(Adler,Carl).bin")), Bytes(400000, 'f'));
}

// A distribution cancelled half way: each student who had begun keeps a
// short file under its own name, and the box says so per student.
TEST_F(TransferEndBoxTest, ACancelledDistributionSaysWhoHasAnIncompleteFile) {
    StartSlowDistribution('c');
    ASSERT_FALSE(HasFailure());
    boxes().Answer(kIdYes);
    TransferButton()->click();
    ASSERT_TRUE(Pump([&] { return BoxShown("Abgebrochen:"); })) << "no box after the cancel";
    const MessageBoxRequest box = *Box("Abgebrochen:");
    EXPECT_EQ(box.caption, kInfoCaption);
    EXPECT_EQ(box.text,
              "Abgebrochen:\r\n"
              "Anna Berg\r\n"
              "    gross.zip: beim Schüler unvollständig\r\n"
              "Carl Adler\r\n"
              "    gross.zip: beim Schüler unvollständig");
    for (const char* pc : {"PC01", "PC02"}) {
        const fs::path kept = root().Path(std::string("pc/") + pc + "/KEM-Dateiaustausch/gross.zip");
        ASSERT_TRUE(fs::exists(kept)) << pc;
        EXPECT_LT(fs::file_size(kept), 3000000u) << pc;
    }
}

// A collect cancelled half way names per student each file that was not
// collected, and none that was.
TEST_F(TransferEndBoxTest, ACancelledCollectNamesEveryFileNotCollected) {
    SimulatedStudent& anna = AddStudent("Berg", "Anna", "PC01");
    AddStudent("Adler", "Carl", "PC02");
    for (const char* name : {"a.bin", "b.bin", "c.bin"}) root().WriteFile(std::string("pc/PC01/") + name, Bytes(300000, 'a'));
    root().WriteFile("pc/PC02/Brief.txt", "Carls Brief");
    anna.SetReplyDelay(20ms);
    Start(kActionCollect);
    ASSERT_TRUE(Pump([&] { return anna.Count("ReadFile") >= 3 && Entry("PC02")->IsTransferEnded(); }));
    boxes().Answer(kIdYes);
    TransferButton()->click();
    ASSERT_TRUE(Pump([&] { return BoxShown("Abgebrochen:"); })) << "no box after the cancel";
    const std::string text = Box("Abgebrochen:")->text;
    EXPECT_TRUE(text.starts_with("Abgebrochen:\r\nAnna Berg\r\n    ")) << text;
    EXPECT_EQ(std::string::npos, text.find("Carl Adler"));
    int notCollected = 0;
    for (const char* name : {"a", "b", "c"}) {
        const bool collected = fs::exists(Collected(std::string(name) + "_(Berg,Anna).bin"));
        const bool listed = text.find(std::string("    ") + name + ".bin: nicht eingesammelt") != std::string::npos;
        EXPECT_NE(collected, listed) << name;
        notCollected += listed ? 1 : 0;
    }
    EXPECT_GE(notCollected, 1);
    EXPECT_TRUE(fs::exists(Collected("Brief_(Adler,Carl).txt")));
}

// A return with a file held back from a student (its name cannot travel):
// his row shows the failure, not a full bar; the box lists that file, and
// the file of a class member who is not logged on, which stays.
TEST_F(TransferEndBoxTest, AReturnSaysWhatItHeldBackAndWhatStaysForStudentsNotThere) {
    AddStudent("Berg", "Anna", "PC01");
    AddStudent("Adler", "Carl", "PC02");
    AddAbsentMember("Claus", "Dora", "PC03");
    const std::string folder = glbKemXml->GetZurueckgebenDir();
    fs::create_directories(folder);
    for (const char* name : {"Lösung-ş_(Berg,Anna).txt", "Aufsatz_(Adler,Carl).txt", "Aufsatz_(Claus,Dora).txt"})
        std::ofstream(folder + "/" + name) << "korrigiert";
    Start(kActionReturn);
    ASSERT_TRUE(Pump([&] { return Ended() && BoxShown("Nicht gesendet:"); }, 30s)) << "the return did not end";
    window->RefreshUserList();
    orvtest::SaveScreenshot(*window, "files_tab_return_held_back");

    const MessageBoxRequest box = *Box("Nicht gesendet:");
    EXPECT_EQ(box.caption, kErrorCaption);
    EXPECT_EQ(box.text,
              "Nicht gesendet:\r\n"
              "Anna Berg\r\n"
              "    Lösung-ş_(Berg,Anna).txt: enthält Zeichen, die nicht zu den Schüler-PCs übertragen werden können\r\n"
              "Dora Claus\r\n"
              "    Aufsatz_(Claus,Dora).txt: nicht angemeldet");
    EXPECT_TRUE(StatusCell("PC01").failed);
    EXPECT_EQ(StatusCell("PC01").text, kTransferFailedMark);
    EXPECT_LT(StatusCell("PC01").progress, 100);
    EXPECT_FALSE(StatusCell("PC02").failed);
    EXPECT_EQ(StatusCell("PC02").progress, 100);
    EXPECT_EQ(ReadBytes(root().Path("pc/PC02/KEM-Dateiaustausch/Aufsatz.txt")), "korrigiert");
    EXPECT_TRUE(fs::exists(folder + "/Aufsatz_(Claus,Dora).txt"));
    EXPECT_TRUE(fs::exists(folder + "/Lösung-ş_(Berg,Anna).txt"));
    EXPECT_FALSE(fs::exists(folder + "/Aufsatz_(Adler,Carl).txt"));
}

// A link in the return folder that carries a student's tag and leads to a
// private file elsewhere: not sent, not even opened; the box names it and
// the student's row shows the failure.
TEST_F(TransferEndBoxTest, AReturnSendsNoFileThroughALink) {
    SimulatedStudent& anna = AddStudent("Berg", "Anna", "PC01");
    const std::string folder = glbKemXml->GetZurueckgebenDir();
    fs::create_directories(folder);
    root().WriteFile("privat/geheim.txt", "nur für den Lehrer");
    fs::create_symlink(root().Path("privat/geheim.txt"), folder + "/Notiz_(Berg,Anna).txt");
    std::ofstream(folder + "/Aufsatz_(Berg,Anna).txt") << "korrigiert";
    Start(kActionReturn);
    ASSERT_TRUE(Pump([&] { return Ended() && BoxShown("Nicht gesendet:"); }, 30s)) << "the return did not end";

    EXPECT_EQ(Box("Nicht gesendet:")->text,
              "Nicht gesendet:\r\nAnna Berg\r\n    Notiz_(Berg,Anna).txt: symbolische Verknüpfung");
    EXPECT_EQ(ReadBytes(root().Path("pc/PC01/KEM-Dateiaustausch/Aufsatz.txt")), "korrigiert");
    EXPECT_FALSE(fs::exists(root().Path("pc/PC01/KEM-Dateiaustausch/Notiz.txt")));
    for (const WireElement& element : anna.Received())
        EXPECT_EQ(std::string::npos, element.Attr("from").find("Notiz")) << element.name;
    EXPECT_TRUE(fs::is_symlink(folder + "/Notiz_(Berg,Anna).txt"));
    EXPECT_EQ(ReadBytes(root().Path("privat/geheim.txt")), "nur für den Lehrer");
    window->RefreshUserList();
    EXPECT_TRUE(StatusCell("PC01").failed);
}

}  // namespace
