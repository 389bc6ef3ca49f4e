/*
 * Tests the wrapper that logs every message box and passes it to an inner presenter until a given
 * function reports that the program is ending. From then on it still logs each box but answers
 * without showing it. The answer comes from a default chosen by the box's flags, or from a chooser
 * given to it.
 */
#include "ui/GuardedBoxPresenter.h"

#include "tests/support/LogCapture.h"
#include "ui/QtMessageBoxPresenter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class CountingPresenter : public MessageBoxPresenter {
public:
    // Answers every box with kIdYes, so any No or Cancel a test sees came from the wrapper.
    int ShowMessageBox(const MessageBoxRequest& request) override {
        shown.push_back(request.text);
        return kIdYes;
    }
    std::vector<std::string> shown;
};

TEST(GuardedBoxPresenter, LogsEveryBoxAndShowsItUntilTheProgramEnds) {
    CountingPresenter inner;
    bool ending = false;
    GuardedBoxPresenter boxes(inner, {}, [&ending] { return ending; });
    LogCapture log;
    EXPECT_EQ(boxes.ShowMessageBox({"Fehler", "erste", kErrorBoxFlags}), kIdYes);
    ending = true;
    EXPECT_EQ(boxes.ShowMessageBox({"Bestätigung", "zweite", kQuestionBoxFlags}), kIdNo);
    // While ending, the question is answered kIdNo and the top-most error box kIdCancel.
    EXPECT_EQ(boxes.ShowMessageBox({"Fehler", "dritte", kErrorBoxTopMostFlags}), kIdCancel);
    EXPECT_EQ(inner.shown, std::vector<std::string>{"erste"});
    for (const char* text : {"MessageBox( Fehler): erste", "MessageBox( Bestätigung): zweite", "dritte"})
        EXPECT_TRUE(log.Contains(text)) << text;
}

TEST(GuardedBoxPresenter, ProgramChoosesTheAnswersWhileItEnds) {
    CountingPresenter inner;
    GuardedBoxPresenter boxes(inner, {}, [] { return true; }, [](const MessageBoxRequest& request) {
        return request.text == "Sitzung beenden?" ? kIdYes : QtMessageBoxPresenter::DefaultResult(request.flags);
    });
    EXPECT_EQ(boxes.ShowMessageBox({"Bestätigung", "Sitzung beenden?", kQuestionBoxFlags}), kIdYes);
    EXPECT_EQ(boxes.ShowMessageBox({"Bestätigung", "Dateien löschen?", kQuestionBoxFlags}), kIdNo);
    EXPECT_TRUE(inner.shown.empty());
}

}  // namespace
