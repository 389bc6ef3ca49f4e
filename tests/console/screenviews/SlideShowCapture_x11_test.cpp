// The slide show as a screen capture sees it on a teacher's screen of
// 1600 x 1000 (SlideShowCapture.h).
#include "tests/console/screenviews/SlideShowCapture.h"

namespace orvtest {
using TeacherScreen = CaptureScreen<1600, 1000>;
INSTANTIATE_TYPED_TEST_SUITE_P(TeacherScreen, SlideShowCaptureTest, ::testing::Types<TeacherScreen>);
}  // namespace orvtest
