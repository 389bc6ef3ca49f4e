#pragma once
// The files tab in the real main window over a loopback server with
// simulated students linked to their rows (no log-on questions): students
// come and go, the files tab is shown, its action chosen and its button
// clicked as the teacher would, and the event loop and the server's calls
// into the main thread are pumped until a condition holds.

#include "classroom/DistributionPackage.h"
#include "classroom/KemUserList.h"
#include "classroom/ListChange.h"
#include "console/files/FilesTab.h"
#include "console/studentlist/StudentListView.h"
#include "schooldata/KemXml.h"
#include "tests/console/MainWindowGuiFixture.h"
#include "tests/support/ServerFixture.h"
#include "tests/support/SimulatedStudent.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvtest {

using namespace std::chrono_literals;

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string Bytes(size_t size, char seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 31 % 251);
    return bytes;
}

class FilesTabTest : public MainWindowGuiFixture {
protected:
    void SetUp() override {
        MainWindowGuiFixture::SetUp();
        AddSchool("a", "Gym", {{"5a", {}, ""}});
        WriteSettings("<UseFilesSubDirs>1</UseFilesSubDirs>");
        CreateWindow();
        window->resize(620, 520);
        window->show();
        // The one class of the one school opens on its own.
        ASSERT_TRUE(WaitFor([this] { return window->controller().sessionOpen(); }));
        ASSERT_EQ(glbKemUserList->Count(), 1);

        server = std::make_unique<ServerFixture>();
        server->UseStudentHandlers();
        // The program's change notice.
        server->Server().SetChangedHandler([this](const TListChange& change) {
            if (change.structure)
                window->RefreshUserList();
            else
                window->RepaintUserEntries(change.entries);
        });
        ASSERT_TRUE(server->Start());
    }

    void TearDown() override {
        students.clear();
        server->Stop();
        server.reset();
        DeleteDistributionPackage();
        MainWindowGuiFixture::TearDown();
    }

    // The event loop and the server's calls into the main thread, until
    // done() or the time-out.
    bool Pump(const std::function<bool()>& done, std::chrono::milliseconds timeout = 20s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            server->Invoker().Pump();
        }
        return true;
    }

    SimulatedStudent& AddStudent(const std::string& name, const std::string& vorname, const std::string& pc) {
        StudentIdentity identity;
        identity.name = name;
        identity.vorname = vorname;
        identity.user = vorname;
        identity.pc = pc;
        students.push_back(std::make_unique<SimulatedStudent>(identity));
        SimulatedStudent& student = *students.back();
        root().MakeFolder("pc/" + pc);
        student.SetHomeDir(root().Path("pc/" + pc));
        EXPECT_TRUE(student.Connect(server->Port()));
        const int rows = static_cast<int>(students.size()) + 1;
        EXPECT_TRUE(Pump([&] { return glbKemUserList->Count() == rows && glbKemUserList->CountLoggedOn() == rows - 1; }));
        return student;
    }

    CKemUser* Entry(const std::string& pc) {
        CAutoCritSec guard(&glbKemUserList->LockSection());
        return glbKemUserList->FindByComputer(pc);
    }

    void ShowFilesTab() {
        Child<QTabBar>("TabSet1")->setCurrentIndex(2);
        QCoreApplication::processEvents();
    }
    void ChooseAction(int index) {
        QComboBox* actions = Child<QComboBox>("cbFileAction");
        actions->setCurrentIndex(index);
        emit actions->activated(index);
    }
    QToolButton* TransferButton() { return Child<QToolButton>("btnTransfer"); }
    std::string Caption() { return TransferButton()->text().toStdString(); }
    FilesTabController& Files() { return window->filesTab().controller(); }
    bool Ended() { return Files().TransferActive() == 0; }

    // The student's row as the list shows it now.
    const StudentRow* Row(const std::string& pc) {
        for (const StudentRow& row : window->studentList().Rows())
            if (row.pc == pc) return &row;
        return nullptr;
    }
    CellVisual StatusCell(const std::string& pc) {
        StudentListView& view = window->studentList();
        return view.Presenter().Cell(*Row(pc), kStatusColumn, static_cast<int>(view.Rows().size()), false);
    }
    std::string StatusHint(const std::string& pc) {
        return window->studentList().Presenter().Hint(Row(pc), kStatusColumn).value_or("");
    }
    // The texts of the boxes shown so far.
    std::vector<std::string> BoxTexts() {
        std::vector<std::string> texts;
        for (const auto& box : boxes().Shown()) texts.push_back(box.text);
        return texts;
    }
    bool Shown(const std::string& text) {
        const std::vector<std::string> texts = BoxTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    // A compressed file of 3 MB (sent as it is, in many blocks) handed out
    // to Anna Berg (PC01) and Carl Adler (PC02), who answer slowly; returns
    // once each has had a few blocks. The file's path.
    std::string StartSlowDistribution(char seed) {
        const std::string file = glbKemXml->GetAusteilenDir() + "/gross.zip";
        std::ofstream(file, std::ios::binary) << Bytes(3000000, seed);
        SimulatedStudent& anna = AddStudent("Berg", "Anna", "PC01");
        SimulatedStudent& carl = AddStudent("Adler", "Carl", "PC02");
        anna.SetReplyDelay(std::chrono::milliseconds(20));
        carl.SetReplyDelay(std::chrono::milliseconds(20));
        ShowFilesTab();
        Files().FileMenuItemClick(file);
        TransferButton()->click();
        EXPECT_TRUE(Pump([&] { return anna.Count("WriteFile") >= 3 && carl.Count("WriteFile") >= 3; }));
        return file;
    }

    // "Transferstatus" in the files tab.
    static constexpr int kStatusColumn = 3;

    std::unique_ptr<ServerFixture> server;
    std::vector<std::unique_ptr<SimulatedStudent>> students;
};

}  // namespace orvtest
