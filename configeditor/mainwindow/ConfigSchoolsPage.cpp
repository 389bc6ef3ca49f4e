// The schools page: the list of schools, and adding, renaming and deleting a
// school with its folder.

#include "configeditor/mainwindow/ConfigController.h"

#include "base/FileFunctions.h"
#include "base/Logger.h"
#include "base/Paths.h"
#include "configeditor/folders/SchoolFolders.h"
#include "configeditor/mainwindow/ConfigTexts.h"
#include "configeditor/mainwindow/FolderMessages.h"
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
    const TNameEntry remembered = CurrentEntry(kPage);
    std::vector<TNameEntry> entries;
    const int count = glbKemXml->GetSchuleCount();
    for (int i = 0; i < count; ++i) {
        const std::string name = glbKemXml->GetSchuleName(i);
        entries.push_back({NormalizeName(name), name, i});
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
    const TNameEntry* entry = SelectedEntry(kPage);
    IXMLSchuleType school = entry ? ReopenSchool(*entry) : IXMLSchuleType();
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

std::string TConfigController::SchoolFolderAt(int line) {
    return TrimTrailingSlashes(ExtractDirectory(glbKemXml->GetSchuleFile(line)));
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
    // Another school's file in the folder would be replaced.
    const std::string folder = SchoolFolderPath(name);
    if (SchoolFolderIsListed(folder) || IsPathTaken(folder + "/" + kSchuleFileName)) {
        Refuse(FolderTakenMessage(folder), kName);
        return;
    }
    if (const TFolderCheck made = MakeFolder(folder); !made.Ok()) {
        Refuse(FolderProblemMessage(folder, made), kName);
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
    const TNameEntry old = entry ? *entry : TNameEntry();
    IXMLSchuleType school = entry ? ReopenSchool(old) : IXMLSchuleType();
    if (!school) {
        ErrorBox(SchoolMessage(old.display, kCouldNotChangeEnd));
        RescanSchools();
        return;
    }
    // Also a name stored with stray blanks: a school's folder does not
    // follow its name, so the name is stored normalised.
    if (newName == old.display) {
        if (!WriteSchool(school)) {
            WriteFailed(SchoolMessage(old.display, kCouldNotChangeEnd));
            return;
        }
        RescanSchools();
        return;
    }
    // "Schule a" to "Schule A" is the school's own rename.
    if (ListHoldsNoCase(kPage, newName, &old)) {
        Refuse(SchoolMessage(newName, kExistsEnd), kName);
        return;
    }
    ChangeSchoolName(school, old, newName);
}

void TConfigController::ChangeSchoolName(IXMLSchuleType& school, const TNameEntry& old, const std::string& newName) {
    const int line = SchoolLineOf(old);
    const std::string oldFolder = SchoolFolderAt(line);
    const std::string newFolder = SchoolFolderPath(newName);
    // When the cleaned names give one folder, only the name changes.
    const bool sameFolder = IsSameFolder(oldFolder, newFolder);
    if (!sameFolder) {
        if (const TFolderCheck check = CheckNewFolder(newFolder); !check.Ok()) {
            Refuse(FolderProblemMessage(newFolder, check), kName);
            return;
        }
    }
    // A folder that holds other schools too stays where it is, and so does
    // one reached through a link: the school keeps its folder, which need
    // not match its name.
    const bool move = !sameFolder && IsExistingDirectory(oldFolder) && IsChangeableSchoolPath(oldFolder) &&
                      !glbKemXml->IsSchuleFileSharedAt(line);
    if (move && IsPathTaken(newFolder)) {
        // Another school's folder is never given up for this one, also when
        // the list does not show its file (its only school has no name, or
        // it cannot be read).
        if (SchoolFolderIsListed(newFolder) || IsPathTaken(newFolder + "/" + kSchuleFileName)) {
            Refuse(FolderTakenMessage(newFolder), kName);
            return;
        }
        if (!ConfirmDeleteBox(kFolderBegin + newFolder + kFolderExistsEnd) ||
            !DeleteChildFolder(newFolder, glbSchulenDir)) {
            ErrorBox(SchoolMessage(old.display, kCouldNotChangeEnd));
            RescanSchools();
            return;
        }
        // Read again: the console may have saved the file while the question
        // was open, and saving the copy read before would take that back.
        school = ReopenSchool(old);
        if (!school) {
            WriteFailed(SchoolMessage(old.display, kCouldNotChangeEnd));
            return;
        }
    }
    // The folder is renamed only once the file holds the new name.
    if (!WriteSchool(school)) {
        WriteFailed(SchoolMessage(old.display, kCouldNotChangeEnd));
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
    // The question says how many files go with the school's folder, every
    // class's collected and returned work among them, when it goes: not
    // when its file holds other schools too.
    const int line = SchoolLineOf(school);
    const std::string folder = line >= 0 ? SchoolFolderAt(line) : std::string();
    const int files = line >= 0 && !glbKemXml->IsSchuleFileSharedAt(line) ? FilesDeletedWith(folder) : 0;
    if (!ConfirmDeleteBox(DeleteSchoolQuestion(school.display, folder, files)))
        return;
    DeleteSchool(school);
}

void TConfigController::DeleteSchool(const TNameEntry& school) {
    bool deleted = true;
    std::string folder;
    // A school that is gone already leaves nothing to delete.
    const int line = SchoolLineOf(school);
    if (line >= 0 && glbKemXml->IsSchuleFileSharedAt(line)) {
        // A file that holds other schools too keeps them, and so does its
        // folder.
        deleted = glbKemXml->DeleteSchuleElementAt(line);
    } else if (line >= 0) {
        folder = SchoolFolderAt(line);
        glbKemXml->RemoveSchuleAt(line);
        if (!folder.empty() && IsPathTaken(folder))
            deleted = DeleteChildFolder(folder, glbSchulenDir);
    }
    if (!deleted) {
        LogError("DeleteSchool: school '%s' could not be deleted", school.key.c_str());
        Apply();
        ErrorBox(NotDeletedMessage(SchoolMessage(school.display, kCouldNotDeleteEnd), folder));
    }
    // Also without a folder: the list shows what is left on disk.
    RescanSchools();
}

void TConfigController::btnSchuleBearbeitenClick() {
    const TNameEntry* entry = SelectedEntry(kPage);
    FSchoolName = entry ? entry->key : std::string();
    m_schoolIndex = entry ? entry->index : -1;
    OpenClassesPage();
}

void TConfigController::btnSchuleCancelClick() { FillSchoolList(); }
