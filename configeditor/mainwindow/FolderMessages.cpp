/*
 * Builds the editor's texts about school and class folders from the pieces in ConfigTexts, joining
 * lines with "\r\n". A folder check becomes either the taken text or a cannot-be-made line
 * followed by a reason line. A delete question may gain a line that counts the files going with
 * the folder. A not-deleted message gains the link reason when the folder path is not one
 * IsChangeableSchoolPath accepts.
 */
#include "configeditor/mainwindow/FolderMessages.h"

#include "configeditor/mainwindow/ConfigTexts.h"

#include <cerrno>
#include <cstring>

namespace {

// Gives the reason line for a check. None and Taken give an empty string; Taken is answered by
// FolderProblemMessage before Why is reached. Each named problem gives its fixed text. System maps
// errno: EACCES and EPERM share one text, ENOSPC and EDQUOT share another, and any other error
// number gives kWhySystemBegin followed by strerror's text.
std::string Why(const TFolderCheck& check) {
    switch (check.problem) {
    case TFolderProblem::None: break;
    case TFolderProblem::NameTooLong: return kWhyNameTooLong;
    case TFolderProblem::PathTooLong: return kWhyPathTooLong;
    case TFolderProblem::ThroughLink: return kWhyThroughLink;
    case TFolderProblem::Taken: break;
    case TFolderProblem::System:
        switch (check.error) {
        case EACCES:
        case EPERM: return kWhyNoPermission;
        case EROFS: return kWhyReadOnly;
        case ENOSPC:
        case EDQUOT: return kWhyNoSpace;
        default: return kWhySystemBegin + std::string(std::strerror(check.error));
        }
    }
    return std::string();
}

}  // namespace

std::string FolderTakenMessage(const std::string& folder) { return kFolderBegin + folder + kExistsEnd; }

std::string FolderProblemMessage(const std::string& folder, const TFolderCheck& check) {
    // A taken folder gets only the one-line taken text, with no reason line.
    if (check.problem == TFolderProblem::Taken)
        return FolderTakenMessage(folder);
    return kFolderBegin + folder + kCannotBeMadeEnd + "\r\n" + Why(check);
}

namespace {

// Zero or negative counts leave the question unchanged. One file uses its own wording. For files
// == 3 the added line is kDeletesFilesBegin + "3" + kDeletesFilesMiddle + folder +
// kDeletesFilesEnd.
std::string WithFilesLine(std::string question, const std::string& folder, int files) {
    if (files == 1)
        question += std::string("\r\n") + kDeletesOneFile + folder + kDeletesFilesEnd;
    else if (files > 1)
        question += "\r\n" + (kDeletesFilesBegin + std::to_string(files)) + kDeletesFilesMiddle + folder +
                    kDeletesFilesEnd;
    return question;
}

}  // namespace

std::string DeleteClassQuestion(const std::string& display, const std::string& folder, int files) {
    return WithFilesLine(kClassBegin + display + kDeleteQuestionEnd, folder, files);
}

std::string DeleteSchoolQuestion(const std::string& display, const std::string& folder, int files) {
    return WithFilesLine(kSchoolBegin + display + kDeleteQuestionEnd, folder, files);
}

std::string NotDeletedMessage(const std::string& message, const std::string& folder) {
    // An empty folder (nothing went with the item) or a changeable path keeps the message as it
    // is; any other path adds the link reason.
    if (folder.empty() || IsChangeableSchoolPath(folder))
        return message;
    return message + "\r\n" + kWhyThroughLink;
}
