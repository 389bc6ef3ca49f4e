// The slide show as a screen capture sees it on a small screen of 800 x 600
// (SlideShowCapture.h).
#include "tests/console/screenviews/SlideShowCapture.h"

namespace orvtest {
using SmallScreen = CaptureScreen<800, 600>;
INSTANTIATE_TYPED_TEST_SUITE_P(SmallScreen, SlideShowCaptureTest, ::testing::Types<SmallScreen>);
}  // namespace orvtest
