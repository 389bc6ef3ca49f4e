// The box of a student's error of 300 lines on a teacher's screen of
// 1600 x 1000 (StudentErrorBoxFrames.h).
#include "tests/ui/StudentErrorBoxFrames.h"

namespace {

using StudentErrorBoxFramesTest = orvtest::StudentErrorBoxFramesTest<1600, 1000>;

TEST_F(StudentErrorBoxFramesTest, ThreeHundredLinesOfAnyBreakGiveABoxOfTwelveInsideTheScreen) {
    ShowThreeHundredLinesOfEachBreak();
}

}  // namespace
