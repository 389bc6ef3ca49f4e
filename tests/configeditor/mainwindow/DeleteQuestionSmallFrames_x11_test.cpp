// The editor's question before a school with a long folder name is
// deleted, on a small classroom screen of 800 x 600 (DeleteQuestionFrames.h).
#include "tests/configeditor/mainwindow/DeleteQuestionFrames.h"

namespace {

using DeleteQuestionSmallFramesTest = orvtest::DeleteQuestionFramesTest<800, 600>;

TEST_F(DeleteQuestionSmallFramesTest, ThePathOfTheFolderBreaksAfterASlash) { AskToDeleteASchoolWithALongFolderName(); }

}  // namespace
