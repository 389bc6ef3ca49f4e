// The box that tells the teacher of a student's error, on a teacher's
// screen of 1600 x 1000 with a window manager that draws frames: however
// many lines the student's text has, and whichever kind of line break parts
// them, the box shows at most 12 of them and lies inside the screen with
// its button. A picture of each box is written for review.
#include "schooldata/MessageBoxes.h"
#include "tests/support/FramedWindows.h"
#include "tests/support/TransferStates.h"
#include "ui/QtMessageBoxPresenter.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QStringList>

#include <string>

namespace {

constexpr int kScreenWidth = 1600;
constexpr int kScreenHeight = 1000;
constexpr int kStudentLinesShown = 12;

class StudentErrorBoxFramesTest : public orvtest::FramedWindowTestOn<kScreenWidth, kScreenHeight> {};

TEST_F(StudentErrorBoxFramesTest, ThreeHundredLinesOfAnyBreakGiveABoxOfTwelveInsideTheScreen) {
    struct Case {
        const char* name;
        const char* lineBreak;
    };
    const Case cases[] = {
        {"u2028", "\xE2\x80\xA8"},
        {"u2029", "\xE2\x80\xA9"},
        {"crlf", "\r\n"},
    };
    orvtest::TransferStates states;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string errmsg;
        for (int i = 1; i <= 300; ++i) errmsg += "Zeile " + std::to_string(i) + c.lineBreak;
        const std::string text = states.StudentErrorBox("Anna", "Berg", errmsg);

        QtMessageBoxPresenter presenter;
        bool shown = false;
        presenter.SetExecFunction([&](QMessageBox& box) {
            box.show();
            ASSERT_TRUE(orvtest::SettleFramedWindow(box));
            shown = true;
            EXPECT_EQ(box.screen()->availableGeometry(), QRect(0, 0, kScreenWidth, kScreenHeight));
            orvtest::ExpectWholeOnScreen(box, box.buttons(), c.name);
            // The rows between the student's name and the file's.
            const QStringList rows = box.text().split(QLatin1Char('\n'));
            ASSERT_GE(rows.size(), 3);
            EXPECT_EQ(rows.front(), QStringLiteral("Fehler von Anna Berg"));
            EXPECT_TRUE(rows.back().startsWith(QStringLiteral("Datei: "))) << rows.back().toStdString();
            EXPECT_EQ(rows.size() - 2, kStudentLinesShown) << box.text().toStdString();
            EXPECT_EQ(rows[kStudentLinesShown], QString::fromUtf8("Zeile 12 …"));
            orvtest::SaveScreenPicture(std::string("x11_student_error_box_") + c.name);
            box.button(QMessageBox::Ok)->click();
        });
        MessageBoxPresenter* previous = SetMessageBoxPresenter(&presenter);
        // As the teacher is told of a student's error.
        ErrorBox(text, true);
        SetMessageBoxPresenter(previous);
        EXPECT_TRUE(shown);
    }
}

}  // namespace
