#pragma once
// The editor's question before a school is deleted, in the real editor
// window on a teacher's screen of a given size with a window manager that
// draws frames: the school's folder has a name so long that its path does
// not fit one row of the box, and the rows break after a "/" of the path,
// never inside one of its names. A picture of the screen is written for
// review. One screen size per test program: the display is started once
// per program.

#include "configeditor/mainwindow/MainConfigForm.h"

#include "tests/configeditor/EditorFixture.h"
#include "tests/support/FramedWindows.h"
#include "ui/GermanDialogTexts.h"
#include "ui/QtMessageBoxPresenter.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <string>

namespace orvtest {

template <int width, int height>
class DeleteQuestionFramesTest : public EditorFixture {
protected:
    using Display = FramedDisplay<width, height>;

    static void SetUpTestSuite() {
        Display::Start();
        if (QCoreApplication* app = QCoreApplication::instance()) UseGermanQtTexts(*app);
    }
    void SetUp() override {
        ASSERT_TRUE(Display::Error().empty()) << Display::Error();
        EditorFixture::SetUp();
    }
    void TearDown() override {
        window.reset();
        EditorFixture::TearDown();
    }

    // A school whose folder's name has no blank and no punctuation, long
    // enough with the path before it to need more than one row; the
    // question to delete it is asked in the real window and looked at.
    void AskToDeleteASchoolWithALongFolderName() {
        const std::string folder = "GesamtschuleNordAmStadtparkMitGymnasialerOberstufe";
        AddSchool(folder, "Gesamtschule Nord", {{"5a", {}, ""}});
        const std::string path = SchulenDir() + "/" + folder;
        window = std::make_unique<TMainConfigForm>();
        window->show();
        QTimer* start = window->findChild<QTimer*>(QStringLiteral("TimerStart"));
        ASSERT_NE(nullptr, start);
        ASSERT_TRUE(PumpUntil([&] { return !start->isActive(); })) << "the deferred start did not run";
        auto* schools = window->findChild<QListWidget*>(QStringLiteral("SchulenListBox"));
        ASSERT_NE(nullptr, schools);
        const auto found = schools->findItems(QStringLiteral("Gesamtschule Nord"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        schools->setCurrentItem(found.front());

        QtMessageBoxPresenter presenter;
        bool asked = false;
        presenter.SetExecFunction([&](QMessageBox& box) {
            asked = true;
            box.show();
            ASSERT_TRUE(SettleFramedWindow(box));
            EXPECT_EQ(box.screen()->geometry(), QRect(0, 0, width, height));
            ExpectWholeOnScreen(box, box.buttons(), "the question");
            ExpectBrokenAfterSlashes(box.text().split(QLatin1Char('\n')), QString::fromStdString(path));
            SaveScreenPicture("x11_editor_delete_school_" + std::to_string(width) + "x" + std::to_string(height));
            box.button(QMessageBox::No)->click();
        });
        MessageBoxPresenter* recording = SetMessageBoxPresenter(&presenter);
        window->findChild<QPushButton*>(QStringLiteral("btnSchuleDelete"))->click();
        SetMessageBoxPresenter(recording);
        EXPECT_TRUE(asked);
        EXPECT_EQ(schools->count(), 1);
    }

private:
    // The path is whole in the rows put together (a break after "/" drops
    // nothing), broken at least once, and each row that ends within it ends
    // with a "/".
    static void ExpectBrokenAfterSlashes(const QStringList& rows, const QString& path) {
        const QString joined = rows.join(QString());
        const qsizetype start = joined.indexOf(path);
        ASSERT_GE(start, 0) << rows.join(QLatin1Char('\n')).toStdString();
        qsizetype end = 0;
        int breaks = 0;
        for (const QString& row : rows) {
            end += row.size();
            if (end <= start || end >= start + path.size()) continue;
            ++breaks;
            EXPECT_TRUE(row.endsWith(QLatin1Char('/'))) << row.toStdString();
        }
        EXPECT_GE(breaks, 1) << rows.join(QLatin1Char('\n')).toStdString();
    }

    std::unique_ptr<TMainConfigForm> window;
};

}  // namespace orvtest
