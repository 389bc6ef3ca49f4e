// The files tab's end box on a teacher's screen of 1600 x 1000 with a window
// manager that draws frames, in the real main window with simulated
// students on a loopback server: after a collect of 3 x 25 files that all
// had to be stored under other names, with long names, the box lies inside
// the screen with its buttons, before and after its details are opened,
// and every name is whole in its details. Pictures of the screen are
// written for review.
#include "console/files/FilesTab.h"

#include "classroom/TransferNames.h"
#include "schooldata/KemXml.h"
#include "tests/console/FilesTabGuiFixture.h"
#include "tests/support/FramedWindows.h"
#include "ui/GermanDialogTexts.h"
#include "ui/QtMessageBoxPresenter.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

constexpr int kScreenWidth = 1600;
constexpr int kScreenHeight = 1000;
constexpr int kFilesPerStudent = 25;

struct Pupil {
    const char* name;
    const char* vorname;
    const char* pc;
};
const Pupil kPupils[] = {{"Berg", "Anna", "PC01"}, {"Adler", "Carl", "PC02"}, {"Claus", "Dora", "PC03"}};

// A file name of exactly length characters, told apart by its number.
std::string LongName(int number, size_t length) {
    std::string name = "Aufsatz-" + std::to_string(number) + "-";
    name += std::string(length - name.size() - 4, 'x');
    return name + ".txt";
}

// What the box showed and how it lay, taken while it was open.
struct SeenBox {
    bool shown = false;
    std::string text;
    std::string details;
};

class TransferEndBoxFramesTest : public orvtest::FilesTabTest {
protected:
    static void SetUpTestSuite() {
        if (orvtest::StartWindowManagerDisplay(DisplayError(), kScreenWidth, kScreenHeight)) {
            orvtest::GuiApplication();
            UseGermanQtTexts(*QCoreApplication::instance());
        }
    }
    void SetUp() override {
        ASSERT_TRUE(DisplayError().empty()) << DisplayError();
        FilesTabTest::SetUp();
    }
    static std::string& DisplayError() {
        static std::string error;
        return error;
    }

    // Each student has kFilesPerStudent files of names of nameLength
    // characters, and each name they are to be collected under is taken.
    // Returns the names listed.
    std::vector<std::string> PrepareRenamedCollect(size_t nameLength) {
        std::vector<std::string> names;
        for (const Pupil& pupil : kPupils) {
            AddStudent(pupil.name, pupil.vorname, pupil.pc);
            for (int i = 1; i <= kFilesPerStudent; ++i) {
                const std::string name = LongName(i, nameLength);
                root().WriteFile(std::string("pc/") + pupil.pc + "/" + name, "Text");
                const std::string owner = std::string(pupil.name) + "," + pupil.vorname;
                fs::create_directories(glbKemXml->GetEinsammelnDir() + "/" + MakeCollectTargetName(name, owner));
                names.push_back(name);
            }
        }
        return names;
    }

    // Collects with the real boxes: the end box is shown on the screen,
    // checked and pictured with its details closed and open, then closed.
    SeenBox Collect(const std::string& picture) {
        SeenBox seen;
        QtMessageBoxPresenter presenter;
        presenter.SetExecFunction([&](QMessageBox& box) {
            seen.shown = true;
            seen.text = box.text().toStdString();
            seen.details = box.detailedText().toStdString();
            box.show();
            ASSERT_TRUE(orvtest::SettleFramedWindow(box));
            orvtest::ExpectWholeOnScreen(box, box.buttons(), picture + ", details closed");
            orvtest::SaveScreenPicture(picture);
            QAbstractButton* details = nullptr;
            for (QAbstractButton* button : box.buttons())
                if (box.buttonRole(button) == QMessageBox::ActionRole) details = button;
            ASSERT_NE(nullptr, details) << "no details";
            details->click();
            ASSERT_TRUE(orvtest::SettleFramedWindow(box));
            orvtest::ExpectWholeOnScreen(box, box.buttons(), picture + ", details open");
            orvtest::SaveScreenPicture(picture + "_details");
            box.button(QMessageBox::Ok)->click();
        });
        MessageBoxPresenter* previous = SetMessageBoxPresenter(&presenter);
        ShowFilesTab();
        ChooseAction(kActionCollect);
        TransferButton()->click();
        EXPECT_TRUE(Pump([&] { return Ended() && seen.shown; }, 120s)) << "the collect did not end with a box";
        SetMessageBoxPresenter(previous);
        return seen;
    }

    // The whole of a collect whose files all take other names: the box,
    // its place on the screen and its details.
    void CollectRenamedAndLook(size_t nameLength) {
        const std::vector<std::string> names = PrepareRenamedCollect(nameLength);
        const SeenBox box = Collect("x11_end_box_" + std::to_string(nameLength));
        ASSERT_TRUE(box.shown);
        EXPECT_TRUE(box.text.starts_with("Beim Einsammeln umbenannt:")) << box.text;
        ExpectEveryNameInTheDetails(names, box.details);
    }

    // Every name listed and every name stored is whole in the details.
    void ExpectEveryNameInTheDetails(const std::vector<std::string>& listed, const std::string& details) {
        for (const std::string& name : listed) EXPECT_NE(std::string::npos, details.find(name)) << name;
        int stored = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator(glbKemXml->GetEinsammelnDir())) {
            if (!entry.is_regular_file()) continue;
            ++stored;
            EXPECT_NE(std::string::npos, details.find(" → " + entry.path().filename().string()))
                << entry.path().filename();
        }
        EXPECT_EQ(static_cast<size_t>(stored), listed.size());
    }
};

TEST_F(TransferEndBoxFramesTest, TheEndBoxOf75RenamedFilesWith151CharacterNamesFitsTheScreen) {
    CollectRenamedAndLook(151);
}

TEST_F(TransferEndBoxFramesTest, TheEndBoxOf75RenamedFilesWith62CharacterNamesFitsWithItsDetailsOpen) {
    CollectRenamedAndLook(62);
}

}  // namespace
