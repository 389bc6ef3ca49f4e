#pragma once
// The files tab's end box on a teacher's screen of a given size with a
// window manager that draws frames, in the real main window with simulated
// students on a loopback server: after a collect of 3 x 25 files that all
// had to be stored under other names, with long names, the box lies inside
// the screen with its buttons, before and after its details are opened;
// it names every student, the count it names is the entries it does not
// show, and every name is whole in its details. Pictures of the screen are
// written for review. One screen size per test program: the display is
// started once per program.

#include "classroom/TransferNames.h"
#include "schooldata/KemXml.h"
#include "tests/console/FilesTabGuiFixture.h"
#include "tests/support/FramedWindows.h"
#include "ui/GermanDialogTexts.h"
#include "ui/QtMessageBoxPresenter.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStringList>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace orvtest {

inline constexpr int kEndBoxFilesPerStudent = 25;

struct EndBoxPupil {
    const char* name;
    const char* vorname;
    const char* pc;
};
inline const EndBoxPupil kEndBoxPupils[] = {
    {"Berg", "Anna", "PC01"}, {"Adler", "Carl", "PC02"}, {"Claus", "Dora", "PC03"}};

// A file name of exactly length characters, told apart by its number.
inline std::string EndBoxFileName(int number, size_t length) {
    std::string name = "Aufsatz-" + std::to_string(number) + "-";
    name += std::string(length - name.size() - 4, 'x');
    return name + ".txt";
}

// What the box showed, taken while it was open.
struct SeenEndBox {
    bool shown = false;
    std::string text;
    std::string details;
};

template <int width, int height>
class TransferEndBoxFramesTest : public FilesTabTest {
protected:
    using Display = FramedDisplay<width, height>;

    static void SetUpTestSuite() {
        Display::Start();
        if (QCoreApplication* app = QCoreApplication::instance()) UseGermanQtTexts(*app);
    }
    void SetUp() override {
        ASSERT_TRUE(Display::Error().empty()) << Display::Error();
        FilesTabTest::SetUp();
    }

    // Each student has kEndBoxFilesPerStudent files of names of nameLength
    // characters, and each name they are to be collected under is taken.
    // Returns the names listed.
    std::vector<std::string> PrepareRenamedCollect(size_t nameLength) {
        std::vector<std::string> names;
        for (const EndBoxPupil& pupil : kEndBoxPupils) {
            AddStudent(pupil.name, pupil.vorname, pupil.pc);
            for (int i = 1; i <= kEndBoxFilesPerStudent; ++i) {
                const std::string name = EndBoxFileName(i, nameLength);
                root().WriteFile(std::string("pc/") + pupil.pc + "/" + name, "Text");
                const std::string owner = std::string(pupil.name) + "," + pupil.vorname;
                std::filesystem::create_directories(glbKemXml->GetEinsammelnDir() + "/" +
                                                    MakeCollectTargetName(name, owner));
                names.push_back(name);
            }
        }
        return names;
    }

    // Collects with the real boxes: the end box is shown on the screen,
    // checked and pictured with its details closed and open, then closed.
    SeenEndBox Collect(const std::string& picture) {
        SeenEndBox seen;
        QtMessageBoxPresenter presenter;
        presenter.SetExecFunction([&](QMessageBox& box) {
            seen.shown = true;
            seen.text = box.text().toStdString();
            seen.details = box.detailedText().toStdString();
            box.show();
            ASSERT_TRUE(SettleFramedWindow(box));
            EXPECT_EQ(box.screen()->geometry(), QRect(0, 0, width, height));
            ExpectWholeOnScreen(box, box.buttons(), picture + ", details closed");
            SaveScreenPicture(picture);
            QAbstractButton* details = nullptr;
            for (QAbstractButton* button : box.buttons())
                if (box.buttonRole(button) == QMessageBox::ActionRole) details = button;
            ASSERT_NE(nullptr, details) << "no details";
            details->click();
            ASSERT_TRUE(SettleFramedWindow(box));
            ExpectWholeOnScreen(box, box.buttons(), picture + ", details open");
            SaveScreenPicture(picture + "_details");
            box.button(QMessageBox::Ok)->click();
        });
        MessageBoxPresenter* previous = SetMessageBoxPresenter(&presenter);
        ShowFilesTab();
        ChooseAction(kActionCollect);
        TransferButton()->click();
        EXPECT_TRUE(Pump([&] { return Ended() && seen.shown; }, std::chrono::seconds(120)))
            << "the collect did not end with a box";
        SetMessageBoxPresenter(previous);
        return seen;
    }

    // The whole of a collect whose files all take other names: the box,
    // its place on the screen, what it says it leaves out and its details.
    void CollectRenamedAndLook(size_t nameLength) {
        const std::vector<std::string> names = PrepareRenamedCollect(nameLength);
        const SeenEndBox box = Collect("x11_end_box_" + std::to_string(nameLength) + "_" + std::to_string(width) +
                                       "x" + std::to_string(height));
        ASSERT_TRUE(box.shown);
        EXPECT_TRUE(box.text.starts_with("Beim Einsammeln umbenannt:")) << box.text;
        ExpectEveryStudentNamedAndTheCountTrue(box.text);
        ExpectEveryNameInTheDetails(names, box.details);
    }

    // Every student's name is a row of the box, and the count in its last
    // row is the entries of which the box shows no row: an entry's rows
    // begin with its listed name (its number within its student) or go on
    // from it.
    static void ExpectEveryStudentNamedAndTheCountTrue(const std::string& text) {
        const QStringList rows = QString::fromStdString(text).split(QLatin1Char('\n'));
        std::set<std::pair<QString, int>> shown;
        QString student;
        int named = 0;
        static const QRegularExpression entry(QStringLiteral("^    Aufsatz-(\\d+)-"));
        for (const QString& row : rows) {
            for (const EndBoxPupil& pupil : kEndBoxPupils) {
                if (row != QString::fromUtf8(pupil.vorname) + QLatin1Char(' ') + QString::fromUtf8(pupil.name))
                    continue;
                student = row;
                ++named;
            }
            const QRegularExpressionMatch match = entry.match(row);
            if (match.hasMatch()) shown.insert({student, match.captured(1).toInt()});
        }
        EXPECT_EQ(named, 3) << text;
        const size_t total = std::size(kEndBoxPupils) * kEndBoxFilesPerStudent;
        ASSERT_LT(shown.size(), total) << text;
        EXPECT_EQ(rows.back().toStdString(), "... und " + std::to_string(total - shown.size()) + " weitere (siehe Details)")
            << text;
        for (const auto& [name, number] : shown) EXPECT_FALSE(name.isEmpty()) << number;
    }

    // Every name listed and every name stored is whole in the details.
    static void ExpectEveryNameInTheDetails(const std::vector<std::string>& listed, const std::string& details) {
        for (const std::string& name : listed) EXPECT_NE(std::string::npos, details.find(name)) << name;
        int stored = 0;
        for (const std::filesystem::directory_entry& file :
             std::filesystem::directory_iterator(glbKemXml->GetEinsammelnDir())) {
            if (!file.is_regular_file()) continue;
            ++stored;
            EXPECT_NE(std::string::npos, details.find(" → " + file.path().filename().string()))
                << file.path().filename();
        }
        EXPECT_EQ(static_cast<size_t>(stored), listed.size());
    }
};

}  // namespace orvtest
