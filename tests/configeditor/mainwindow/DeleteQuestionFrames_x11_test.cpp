// The editor's question before a school with a long folder name is
// deleted, on a teacher's screen of 1600 x 1000 (DeleteQuestionFrames.h).
#include "tests/configeditor/mainwindow/DeleteQuestionFrames.h"

namespace {

using DeleteQuestionFramesTest = orvtest::DeleteQuestionFramesTest<1600, 1000>;

TEST_F(DeleteQuestionFramesTest, ThePathOfTheFolderBreaksAfterASlash) { AskToDeleteASchoolWithALongFolderName(); }

}  // namespace
