// The box of a student's error of 300 lines on a small classroom screen of
// 800 x 600 (StudentErrorBoxFrames.h).
#include "tests/ui/StudentErrorBoxFrames.h"

namespace {

using StudentErrorBoxSmallFramesTest = orvtest::StudentErrorBoxFramesTest<800, 600>;

TEST_F(StudentErrorBoxSmallFramesTest, ThreeHundredLinesOfAnyBreakGiveABoxOfTwelveInsideTheScreen) {
    ShowThreeHundredLinesOfEachBreak();
}

}  // namespace
