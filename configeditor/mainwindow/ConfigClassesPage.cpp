// The classes page: the classes (and courses) of one school, and adding,
// renaming and deleting a class with its folder.

#include "configeditor/mainwindow/ConfigController.h"

#include "base/FileFunctions.h"
#include "base/Logger.h"
#include "base/StringFunctions.h"
#include "configeditor/folders/SchoolFolders.h"
#include "configeditor/mainwindow/ConfigTexts.h"
#include "schooldata/KemXml.h"
#include "schooldata/MessageBoxes.h"
#include "schooldata/TextHelpers.h"

namespace {

constexpr TConfigPage kPage = TConfigPage::Classes;
constexpr TConfigField kName = TConfigField::ClassName;
constexpr TConfigField kMemo = TConfigField::ClassMemo;

std::string ClassMessage(const std::string& name, const char* end) { return kClassBegin + name + end; }

}  // namespace

void TConfigController::OpenClassesPage() {
    FNames.clear();
    ClearEntries(kPage);
    IXMLSchuleType school = glbKemXml->GetSchule(FSchoolName);
    if (!school) {
        OpenSchoolsPage();
        return;
    }
    m_state.classesHeader = kClassesHeaderBegin + EscapeHtml(NormalizeName(FSchoolName)) + kHeaderEnd;
    ShowPage(kPage);
    FillClassList();
}

void TConfigController::FillClassList() {
    const std::string remembered = CurrentDisplay(kPage);
    std::vector<TNameEntry> entries;
    const int count = glbKemXml->GetKlasseCount();
    for (int i = 0; i < count; ++i) {
        const std::string name = glbKemXml->GetKlasse(i).GetName();
        entries.push_back({NormalizeName(name), name});
    }
    SetEntries(kPage, std::move(entries), remembered);
    ShowSelectedClass();
    Apply();
}

std::string TConfigController::SelectedClassName() {
    const TNameEntry* entry = SelectedEntry(kPage);
    return entry ? entry->key : std::string();
}

void TConfigController::ShowSelectedClass() {
    const TNameEntry* entry = SelectedEntry(kPage);
    IXMLKlasseType klasse = entry ? glbKemXml->FindKlasse(entry->key) : IXMLKlasseType();
    SetField(kName, klasse ? NormalizeName(klasse.GetName()) : std::string());
    SetField(kMemo, klasse ? klasse.GetInfo() : std::string());
    SetEdited(kPage, false);
}

bool TConfigController::WriteClass(IXMLKlasseType& klasse) {
    klasse.SetName(NormalizeName(Field(kName)));
    klasse.SetInfo(Field(kMemo));
    if (!glbKemXml->Save())
        return false;
    SetEdited(kPage, false);
    return true;
}

bool TConfigController::ClassFolderIsListed(const std::string& folder, const std::string& exceptKey) {
    for (const TNameEntry& entry : FNames)
        if (entry.key != exceptKey && IsSameFolder(glbKemXml->GetKlasseDir(entry.key), folder))
            return true;
    return false;
}

void TConfigController::btnKlasseNewClick() {
    if (!ValidateName(kName, kNeedClassName))
        return;
    const std::string name = Field(kName);
    if (!ReopenForChange(FSchoolName)) {
        WriteFailed(ClassMessage(name, kCouldNotCreateEnd));
        return;
    }
    // Two classes in one folder would share their files, and deleting one
    // would take the other's.
    if (ListHoldsNoCase(kPage, name) || ClassFolderIsListed(glbKemXml->GetKlasseDir(name), std::string())) {
        Refuse(ClassMessage(name, kExistsEnd), kName);
        return;
    }
    IXMLKlasseType klasse = glbKemXml->FindOrAddKlasse(name);
    if (!klasse) {
        Apply();
        ErrorBox(ClassMessage(name, kCouldNotCreateEnd));
        return;
    }
    if (!WriteClass(klasse)) {
        WriteFailed(ClassMessage(name, kCouldNotSaveEnd));
        return;
    }
    FillClassList();
    SelectAndShow(kPage, name);
}

void TConfigController::btnKlasseSaveClick() {
    if (!ValidateName(kName, kNeedClassName))
        return;
    Apply();
    if (!ConfirmSaveChanges())
        return;
    const TNameEntry* entry = SelectedEntry(kPage);
    if (!entry)
        return;
    const TNameEntry old = *entry;
    if (!ReopenForChange(FSchoolName)) {
        WriteFailed(ClassMessage(old.display, kCouldNotChangeEnd));
        return;
    }
    IXMLKlasseType klasse = glbKemXml->FindKlasse(old.key);
    if (!klasse)
        return;
    const std::string newName = Field(kName);
    if (newName == old.display) {
        if (!WriteClass(klasse)) {
            WriteFailed(ClassMessage(old.display, kCouldNotChangeEnd));
            return;
        }
        Apply();
        return;
    }
    if (ListHoldsNoCase(kPage, newName)) {
        Refuse(ClassMessage(newName, kExistsEnd), kName);
        return;
    }
    ChangeClassName(klasse, old, newName);
}

void TConfigController::ChangeClassName(IXMLKlasseType& klasse, const TNameEntry& old, const std::string& newName) {
    const std::string oldFolder = glbKemXml->GetKlasseDir(old.key);
    const std::string newFolder = glbKemXml->GetKlasseDir(newName);
    // "5a/b" and "5a:b" share a folder: only the name changes.
    const bool sameFolder = IsSameFolder(oldFolder, newFolder);
    if (!sameFolder && ClassFolderIsListed(newFolder, old.key)) {
        Refuse(ClassMessage(newName, kExistsEnd), kName);
        return;
    }
    // A folder that no class uses is deleted only when the teacher agrees.
    if (!sameFolder && IsPathTaken(newFolder) &&
        (!ConfirmBox(kFolderBegin + newFolder + kFolderExistsEnd) ||
         !DeleteChildFolder(newFolder, glbKemXml->GetSchuleDir()))) {
        ErrorBox(RenameFailedMessage(oldFolder, newFolder));
        FillClassList();
        return;
    }
    // Folders are made when first used; a class without one is renamed
    // without one.
    const bool move = !sameFolder && IsExistingDirectory(oldFolder);
    if (move && !RenameFolder(newFolder, oldFolder)) {
        ErrorBox(RenameFailedMessage(oldFolder, newFolder));
        FillClassList();
        return;
    }
    if (!WriteClass(klasse)) {
        // The class keeps its name in the file, and so its folder.
        if (move && !RenameFolder(oldFolder, newFolder))
            LogError("ChangeClassName: folder '%s' could not be given back its name '%s'", newFolder.c_str(),
                     oldFolder.c_str());
        WriteFailed(ClassMessage(old.display, kCouldNotChangeEnd));
        return;
    }
    // The old name is gone, so the first class is selected.
    FillClassList();
}

void TConfigController::btnKlasseDeleteClick() {
    const TNameEntry* entry = SelectedEntry(kPage);
    if (!entry)
        return;
    const TNameEntry klasse = *entry;
    Apply();
    if (!ConfirmBox(ClassMessage(klasse.display, kDeleteQuestionEnd)))
        return;
    if (!ReopenForChange(FSchoolName)) {
        WriteFailed(ClassMessage(klasse.display, kCouldNotDeleteEnd));
        return;
    }
    const std::string folder = glbKemXml->GetKlasseDir(klasse.key);
    // The files go only once the school file no longer names the class.
    if (!glbKemXml->DeleteKlasse(klasse.key)) {
        WriteFailed(ClassMessage(klasse.display, kCouldNotDeleteEnd));
        return;
    }
    DeleteClassFolder(folder, klasse.key);
    // Also without a folder: the deleted class leaves the list.
    FillClassList();
}

void TConfigController::DeleteClassFolder(const std::string& folder, const std::string& key) {
    // A folder that another class still uses stays.
    if (folder.empty() || ClassFolderIsListed(folder, key) || !IsExistingDirectory(folder))
        return;
    if (DeleteChildFolder(folder, glbKemXml->GetSchuleDir()))
        return;
    Apply();
    ErrorBox(kFolderBegin + folder + kCouldNotDeleteEnd);
}

void TConfigController::btnKlasseBearbeitenClick() {
    FClassName = SelectedClassName();
    OpenStudentsPage();
}

void TConfigController::btnKlasseCancelClick() {
    ShowSelectedClass();
    Apply();
}

void TConfigController::btnKlasseBackClick() {
    FNames.clear();
    OpenSchoolsPage();
}
