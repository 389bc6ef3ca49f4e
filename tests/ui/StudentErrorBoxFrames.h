#pragma once
// The box that tells the teacher of a student's error, on a teacher's
// screen of a given size with a window manager that draws frames: however
// many lines the student's text has, and whichever kind of line break parts
// them, the box shows 12 of them with the mark of the cut and lies inside
// the screen with its button; its details and the log line hold the first
// 1024 bytes of the text whole. A picture of each box is written for
// review. One screen size per test program: the display is started once
// per program.

#include "base/NetText.h"
#include "schooldata/MessageBoxes.h"
#include "tests/support/FramedWindows.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TransferStates.h"
#include "ui/GermanDialogTexts.h"
#include "ui/QtMessageBoxPresenter.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QStringList>

#include <string>

namespace orvtest {

template <int width, int height>
class StudentErrorBoxFramesTest : public FramedWindowTestOn<width, height> {
protected:
    static constexpr int kLinesShown = 12;
    static constexpr size_t kBytesKept = 1024;

    // The buttons in German, as the programs show them.
    static void SetUpTestSuite() {
        FramedWindowTestOn<width, height>::SetUpTestSuite();
        if (QCoreApplication* app = QCoreApplication::instance()) UseGermanQtTexts(*app);
    }

    void ShowThreeHundredLinesOfEachBreak() {
        struct Case {
            const char* name;
            const char* lineBreak;
        };
        const Case cases[] = {
            {"u2028", "\xE2\x80\xA8"},
            {"u2029", "\xE2\x80\xA9"},
            {"crlf", "\r\n"},
        };
        TransferStates states;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            std::string errmsg;
            for (int i = 1; i <= 300; ++i) errmsg += "Zeile " + std::to_string(i) + c.lineBreak;
            LogCapture log;
            const TStudentErrorText error = states.StudentError("Anna", "Berg", errmsg);
            // The whole lines that the first 1024 bytes of the text hold
            // with the mark of the cut, which ends the last of them.
            const std::string kept = CleanStoredLines(errmsg, kBytesKept, std::string::npos);
            ASSERT_GT(kept.size(), kBytesKept - 16);
            EXPECT_TRUE(log.Contains("SrvFileReadHandler: Fehler von Anna Berg | " + JoinLines(kept) + " | Datei: "))
                << log.Text();
            Show(error, kept, std::string("x11_student_error_box_") + c.name + "_" + std::to_string(width) + "x" +
                                  std::to_string(height));
        }
    }

private:
    void Show(const TStudentErrorText& error, const std::string& kept, const std::string& picture) {
        QtMessageBoxPresenter presenter;
        bool shown = false;
        presenter.SetExecFunction([&](QMessageBox& box) {
            box.show();
            ASSERT_TRUE(SettleFramedWindow(box));
            shown = true;
            EXPECT_EQ(box.screen()->availableGeometry(), QRect(0, 0, width, height));
            ExpectWholeOnScreen(box, box.buttons(), picture);
            // The rows between the student's name and the file's.
            const QStringList rows = box.text().split(QLatin1Char('\n'));
            ASSERT_GE(rows.size(), 3);
            EXPECT_EQ(rows.front(), QStringLiteral("Fehler von Anna Berg"));
            EXPECT_TRUE(rows.back().startsWith(QStringLiteral("Datei: "))) << rows.back().toStdString();
            EXPECT_EQ(rows.size() - 2, kLinesShown) << box.text().toStdString();
            EXPECT_EQ(rows[kLinesShown], QString::fromUtf8("Zeile 12 …"));
            // The details: the name, the text kept whole, the file.
            const QStringList details = box.detailedText().split(QLatin1Char('\n'));
            const QStringList lines = QString::fromStdString(kept).split(QStringLiteral("\r\n"));
            ASSERT_EQ(details.size(), lines.size() + 2) << box.detailedText().toStdString();
            EXPECT_EQ(details.front(), rows.front());
            EXPECT_EQ(details.mid(1, lines.size()), lines);
            EXPECT_EQ(details.back(), rows.back());
            SaveScreenPicture(picture);
            for (QAbstractButton* button : box.buttons())
                if (box.buttonRole(button) == QMessageBox::ActionRole) button->click();
            ASSERT_TRUE(SettleFramedWindow(box));
            ExpectWholeOnScreen(box, box.buttons(), picture + ", details open");
            SaveScreenPicture(picture + "_details");
            box.button(QMessageBox::Ok)->click();
        });
        MessageBoxPresenter* previous = SetMessageBoxPresenter(&presenter);
        // As the teacher is told of a student's error.
        ErrorBoxWithDetails(error.text, error.details, true);
        SetMessageBoxPresenter(previous);
        EXPECT_TRUE(shown);
    }
};

}  // namespace orvtest
