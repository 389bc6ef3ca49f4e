// The schools page: the list of schools, and adding, renaming and deleting a
// school with its folder.

#include "configeditor/mainwindow/ConfigController.h"

#include "base/FileFunctions.h"
#include "base/Logger.h"
#include "base/Paths.h"
#include "configeditor/folders/SchoolFolders.h"
#include "configeditor/mainwindow/ConfigTexts.h"
#include "schooldata/AppPaths.h"
#include "schooldata/KemXml.h"
#include "schooldata/MessageBoxes.h"
#include "schooldata/TextHelpers.h"

namespace {

constexpr TConfigPage kPage = TConfigPage::Schools;
constexpr TConfigField kName = TConfigField::SchoolName;
constexpr TConfigField kMemo = TConfigField::SchoolMemo;

std::string SchoolMessage(const std::string& name, const char* end) { return kSchoolBegin + name + end; }

}  // namespace

void TConfigController::OpenSchoolsPage() {
    ShowPage(kPage);
    FillSchoolList();
}

void TConfigController::FillSchoolList() {
    const std::string remembered = CurrentDisplay(kPage);
    std::vector<TNameEntry> entries;
    const int count = glbKemXml->GetSchuleCount();
    for (int i = 0; i < count; ++i) {
        const std::string name = glbKemXml->GetSchuleName(i);
        entries.push_back({NormalizeName(name), name});
    }
    SetEntries(kPage, std::move(entries), remembered);
    ShowSelectedSchool();
    Apply();
    m_view.FocusList(kPage);
}

void TConfigController::RescanSchools() {
    glbKemXml->ScanSchulen();
    FillSchoolList();
}

std::string TConfigController::SelectedSchoolName() {
    const TNameEntry* entry = SelectedEntry(kPage);
    return entry ? entry->key : std::string();
}

void TConfigController::ShowSelectedSchool() {
    const std::string name = SelectedSchoolName();
    IXMLSchuleType school = name.empty() ? IXMLSchuleType() : glbKemXml->GetSchule(name);
    SetField(kName, school ? NormalizeName(school.GetName()) : std::string());
    SetField(kMemo, school ? school.GetInfo() : std::string());
    SetEdited(kPage, false);
}

bool TConfigController::WriteSchool(IXMLSchuleType& school) {
    school.SetName(NormalizeName(Field(kName)));
    school.SetInfo(Field(kMemo));
    if (!glbKemXml->Save())
        return false;
    SetEdited(kPage, false);
    return true;
}

bool TConfigController::SchoolFolderIsListed(const std::string& folder) {
    for (int i = 0; i < glbKemXml->GetSchuleCount(); ++i)
        if (IsSameFolder(ExtractDirectory(glbKemXml->GetSchuleFile(i)), folder))
            return true;
    return false;
}

void TConfigController::btnSchuleNewClick() {
    if (!ValidateName(kName, kNeedSchoolName))
        return;
    const std::string name = Field(kName);
    if (ListHoldsNoCase(kPage, name)) {
        Refuse(SchoolMessage(name, kExistsEnd), kName);
        return;
    }
    IXMLSchuleType school = glbKemXml->GetOrCreateSchule(name);
    if (!school) {
        Apply();
        ErrorBox(SchoolMessage(name, kCouldNotCreateEnd));
        return;
    }
    if (!WriteSchool(school)) {
        WriteFailed(SchoolMessage(name, kCouldNotSaveEnd));
        return;
    }
    RescanSchools();
    SelectAndShow(kPage, name);
}

void TConfigController::btnSchuleSaveClick() {
    if (!ValidateName(kName, kNeedSchoolName))
        return;
    Apply();
    if (!ConfirmSaveChanges())
        return;
    const std::string newName = Field(kName);
    const TNameEntry* entry = SelectedEntry(kPage);
    const std::string oldName = entry ? entry->key : std::string();
    const std::string oldDisplay = entry ? entry->display : std::string();
    IXMLSchuleType school = entry && ReopenForChange(oldName) ? glbKemXml->CurrentSchule() : IXMLSchuleType();
    if (!school) {
        ErrorBox(SchoolMessage(oldDisplay, kCouldNotChangeEnd));
        RescanSchools();
        return;
    }
    if (newName == oldDisplay) {
        if (!WriteSchool(school)) {
            WriteFailed(SchoolMessage(oldDisplay, kCouldNotChangeEnd));
            return;
        }
        RescanSchools();
        return;
    }
    if (ListHoldsNoCase(kPage, newName)) {
        Refuse(SchoolMessage(newName, kExistsEnd), kName);
        return;
    }
    const std::string oldFolder = glbKemXml->GetSchuleDirByName(oldName);
    const std::string newFolder = SchoolFolderPath(newName);
    // When the cleaned names give one folder, only the name changes.
    const bool move = !IsSameFolder(oldFolder, newFolder);
    if (move && IsPathTaken(newFolder)) {
        // Another school's folder is never given up for this one.
        if (SchoolFolderIsListed(newFolder)) {
            Refuse(SchoolMessage(newName, kExistsEnd), kName);
            return;
        }
        if (!ConfirmBox(kFolderBegin + newFolder + kFolderExistsEnd) ||
            !DeleteChildFolder(newFolder, glbSchulenDir)) {
            ErrorBox(SchoolMessage(oldDisplay, kCouldNotChangeEnd));
            RescanSchools();
            return;
        }
    }
    // The folder is renamed only once the file holds the new name.
    if (!WriteSchool(school)) {
        WriteFailed(SchoolMessage(oldDisplay, kCouldNotChangeEnd));
        return;
    }
    // A failed rename leaves the new name in the old folder's file, where
    // the school is still found.
    if (move && !RenameFolder(newFolder, oldFolder)) {
        Apply();
        ErrorBox(RenameFailedMessage(oldFolder, newFolder));
    }
    RescanSchools();
    SelectAndShow(kPage, newName);
}

void TConfigController::btnSchuleDeleteClick() {
    const TNameEntry* entry = SelectedEntry(kPage);
    if (!entry)
        return;
    const TNameEntry school = *entry;
    ShowSelectedSchool();
    Apply();
    if (!ConfirmBox(SchoolMessage(school.display, kDeleteQuestionEnd)))
        return;
    DeleteSchool(school);
}

void TConfigController::DeleteSchool(const TNameEntry& school) {
    const std::string folder = glbKemXml->GetSchuleDirByName(school.key);
    bool deleted = true;
    // A file that holds other schools too keeps them, and so does its folder.
    if (glbKemXml->IsSchuleFileShared(school.key)) {
        deleted = ReopenForChange(school.key) && glbKemXml->DeleteSchuleElement(school.key);
        if (deleted)
            glbKemXml->RemoveSchule(school.key);
    } else {
        glbKemXml->RemoveSchule(school.key);
        if (!folder.empty() && IsExistingDirectory(folder))
            deleted = DeleteChildFolder(folder, glbSchulenDir);
    }
    if (!deleted) {
        LogError("DeleteSchool: school '%s' could not be deleted", school.key.c_str());
        Apply();
        ErrorBox(SchoolMessage(school.display, kCouldNotDeleteEnd));
    }
    // Also without a folder: the list shows what is left on disk.
    RescanSchools();
}

void TConfigController::btnSchuleBearbeitenClick() {
    FSchoolName = SelectedSchoolName();
    OpenClassesPage();
}

void TConfigController::btnSchuleCancelClick() { FillSchoolList(); }
