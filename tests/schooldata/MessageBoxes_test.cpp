#include "schooldata/MessageBoxes.h"

#include "tests/support/RecordingMessageBoxes.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageBoxesTest, BoxesCarryTheirCaptionsAndFlags) {
    orvtest::RecordingMessageBoxes boxes;
    ConfirmBox("Wirklich?");
    ErrorBox("Fehlertext");
    ErrorBox("oben", true);
    InfoBox("Hinweis");
    InfoBox("oben", true);
    QuestionBox("Frage", "Text\r\nZeile");
    auto shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 6u);
    struct Expected {
        const char* caption;
        const char* text;
        unsigned flags;
    };
    const Expected expected[] = {
        {"Bestätigung", "Wirklich?", 0x53024}, {"Fehler", "Fehlertext", 0x10}, {"Fehler", "oben", 0x53010},
        {"Info", "Hinweis", 0x40},             {"Info", "oben", 0x53040},      {"Frage", "Text\r\nZeile", 0x53024},
    };
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].caption, expected[i].caption);
        EXPECT_EQ(shown[i].text, expected[i].text);
        EXPECT_EQ(shown[i].flags, expected[i].flags);
    }
}

TEST(MessageBoxesTest, ConfirmBoxIsTrueOnlyForYes) {
    orvtest::RecordingMessageBoxes boxes;
    boxes.Answer(kIdYes);
    boxes.Answer(kIdNo);
    boxes.Answer(kIdCancel);
    EXPECT_TRUE(ConfirmBox("a"));
    EXPECT_FALSE(ConfirmBox("b"));
    EXPECT_FALSE(ConfirmBox("c"));
}

TEST(MessageBoxesTest, WithoutPresenterAQuestionCountsAsNo) {
    MessageBoxPresenter* previous = SetMessageBoxPresenter(nullptr);
    EXPECT_FALSE(ConfirmBox("niemand da"));
    ErrorBox("nur im Log");
    SetMessageBoxPresenter(previous);
}

}  // namespace
