#pragma once
// The WebWeaver commands tell every failure in an error box captioned
// "Fehler": the texts of the boxes shown, each checked to be such a box.

#include "schooldata/MessageBoxes.h"
#include "tests/support/RecordingMessageBoxes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvtest {

inline std::vector<std::string> ErrorBoxTexts(const RecordingMessageBoxes& boxes) {
    std::vector<std::string> texts;
    for (const MessageBoxRequest& box : boxes.Shown()) {
        EXPECT_EQ(box.caption, "Fehler");
        EXPECT_EQ(box.flags, kMbIconError);
        texts.push_back(box.text);
    }
    return texts;
}

}  // namespace orvtest
