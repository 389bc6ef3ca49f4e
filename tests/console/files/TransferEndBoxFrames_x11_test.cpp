// The files tab's end box of 3 x 25 renamed files on a teacher's screen of
// 1600 x 1000 (TransferEndBoxFrames.h).
#include "tests/console/files/TransferEndBoxFrames.h"

namespace {

using TransferEndBoxFramesTest = orvtest::TransferEndBoxFramesTest<1600, 1000>;

TEST_F(TransferEndBoxFramesTest, TheEndBoxOf75RenamedFilesWith151CharacterNamesFitsTheScreen) {
    CollectRenamedAndLook(151);
}

TEST_F(TransferEndBoxFramesTest, TheEndBoxOf75RenamedFilesWith62CharacterNamesFitsWithItsDetailsOpen) {
    CollectRenamedAndLook(62);
}

}  // namespace
