/*
 * Tests the message box functions through RecordingMessageBoxes, which keeps each request's
 * caption, text, flags, line kinds and details, and hands out queued answers in order. The tests
 * check the caption and flags of each box kind, the top-most variants, how a listing flattens into
 * one text, and what happens when no presenter is set.
 */
#include "schooldata/MessageBoxes.h"

#include "tests/support/RecordingMessageBoxes.h"

#include <gtest/gtest.h>

#include <vector>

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
    // Passing true to ErrorBox or InfoBox gives the same flags as ConfirmBox and QuestionBox, with
    // the low bits of the plain box kept.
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
    // The queued answers are used by the ConfirmBox calls in order.
    boxes.Answer(kIdYes);
    boxes.Answer(kIdNo);
    boxes.Answer(kIdCancel);
    EXPECT_TRUE(ConfirmBox("a"));
    EXPECT_FALSE(ConfirmBox("b"));
    EXPECT_FALSE(ConfirmBox("c"));
}

// A listing reaches the box with the part of each of its lines, one a
// line however a line's own text breaks; a student's error box is top-most
// with its details.
TEST(MessageBoxesTest, AListingCarriesThePartOfEachLine) {
    orvtest::RecordingMessageBoxes boxes;
    BoxListing listing;
    listing.AddText("Vorweg");
    listing.AddHeading("Nicht übertragen:");
    listing.AddGroup("Anna Berg");
    // The CRLF inside this entry is joined with " | ", so the entry stays one line.
    listing.AddEntry("    a.txt: Boom\r\nzweite Zeile");
    // The lines are joined with CRLF, so this empty line only adds the trailing CRLF but still
    // counts as a fifth line kind.
    listing.AddText("");
    EXPECT_EQ(listing.Text(), "Vorweg\r\nNicht übertragen:\r\nAnna Berg\r\n    a.txt: Boom | zweite Zeile\r\n");
    EXPECT_EQ(ListingBox("Info", listing, kInfoBoxFlags), kIdOk);
    ErrorBoxWithDetails("Fehler von Anna Berg", "Fehler von Anna Berg\r\nganz", true);
    const std::vector<MessageBoxRequest> shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, listing.Text());
    EXPECT_EQ(shown[0].flags, kInfoBoxFlags);
    EXPECT_EQ(shown[0].lineKinds, (std::vector<BoxLineKind>{BoxLineKind::Text, BoxLineKind::Heading, BoxLineKind::Group,
                                                            BoxLineKind::Entry, BoxLineKind::Text}));
    EXPECT_EQ(shown[1].flags, kErrorBoxTopMostFlags);
    EXPECT_EQ(shown[1].details, "Fehler von Anna Berg\r\nganz");
    EXPECT_TRUE(shown[1].lineKinds.empty());
}

TEST(MessageBoxesTest, WithoutPresenterAQuestionCountsAsNo) {
    // With no presenter, ConfirmBox gives false and ErrorBox returns without a box. The previous
    // presenter is restored afterwards.
    MessageBoxPresenter* previous = SetMessageBoxPresenter(nullptr);
    EXPECT_FALSE(ConfirmBox("niemand da"));
    ErrorBox("nur im Log");
    SetMessageBoxPresenter(previous);
}

}  // namespace
