// The files tab's end box of 3 x 25 renamed files on a small classroom
// screen of 800 x 600 (TransferEndBoxFrames.h).
#include "tests/console/files/TransferEndBoxFrames.h"

namespace {

using TransferEndBoxSmallFramesTest = orvtest::TransferEndBoxFramesTest<800, 600>;

TEST_F(TransferEndBoxSmallFramesTest, TheEndBoxOf75RenamedFilesWith151CharacterNamesFitsTheScreen) {
    CollectRenamedAndLook(151);
}

TEST_F(TransferEndBoxSmallFramesTest, TheEndBoxOf75RenamedFilesWith62CharacterNamesFitsWithItsDetailsOpen) {
    CollectRenamedAndLook(62);
}

}  // namespace
