// The classes page: the classes (and courses) of one school, and adding,
// renaming and deleting a class with its folder. A class's folder may be
// another class's too (two schools of one file, names that the cleaning of
// file names makes one): such a folder is never given to a new class, moved
// or deleted.

#include "configeditor/mainwindow/ConfigController.h"

#include "base/FileFunctions.h"
#include "base/Logger.h"
#include "base/StringFunctions.h"
#include "configeditor/folders/ClassFolderUse.h"
#include "configeditor/folders/SchoolFolders.h"
#include "configeditor/mainwindow/ConfigTexts.h"
#include "configeditor/mainwindow/FolderMessages.h"
#include "schooldata/KemXml.h"
#include "schooldata/MessageBoxes.h"
#include "schooldata/TextHelpers.h"

namespace {

constexpr TConfigPage kPage = TConfigPage::Classes;
constexpr TConfigField kName = TConfigField::ClassName;
constexpr TConfigField kMemo = TConfigField::ClassMemo;

const std::vector<std::string> kExchangeFolders = {kAusteilenFolder, kZurueckgebenFolder, kEinsammelnFolder};

std::string ClassMessage(const std::string& name, const char* end) { return kClassBegin + name + end; }

// The position of the open school among its file's schools; -1 when none.
int CurrentSchoolPosition() {
    IXMLSchuleType current = glbKemXml->CurrentSchule();
    IXMLRootType document = glbKemXml->Document();
    if (!current || !document)
        return -1;
    IXMLSchulenType schools = document.Data().Schulen();
    for (int i = 0; i < schools.Count(); ++i)
        if (schools.GetItem(i) == current)
            return i;
    return -1;
}

}  // namespace

void TConfigController::OpenClassesPage() {
    FNames.clear();
    ClearEntries(kPage);
    if (!ReopenSchool({FSchoolName, FSchoolName, m_schoolIndex})) {
        OpenSchoolsPage();
        return;
    }
    m_state.classesHeader = kClassesHeaderBegin + EscapeHtml(NormalizeName(FSchoolName)) + kHeaderEnd;
    ShowPage(kPage);
    FillClassList();
}

void TConfigController::FillClassList() {
    const TNameEntry remembered = CurrentEntry(kPage);
    std::vector<TNameEntry> entries;
    const int count = glbKemXml->GetKlasseCount();
    for (int i = 0; i < count; ++i) {
        const std::string name = glbKemXml->GetKlasse(i).GetName();
        entries.push_back({NormalizeName(name), name, i});
    }
    SetEntries(kPage, std::move(entries), remembered);
    ShowSelectedClass();
    Apply();
}

std::string TConfigController::SelectedClassName() {
    const TNameEntry* entry = SelectedEntry(kPage);
    return entry ? entry->key : std::string();
}

int TConfigController::ClassIndexOf(const TNameEntry& entry) {
    return PositionOfEntry(entry, glbKemXml->GetKlasseCount(), [](int i) { return glbKemXml->GetKlasseName(i); });
}

TClassPlace TConfigController::PlaceOfClass(int index) {
    IXMLRootType document = glbKemXml->Document();
    return {document ? document.OwnerDocument().FileName() : std::string(), CurrentSchoolPosition(), index};
}

void TConfigController::ShowSelectedClass() {
    const TNameEntry* entry = SelectedEntry(kPage);
    const int index = entry ? ClassIndexOf(*entry) : -1;
    IXMLKlasseType klasse = index >= 0 ? glbKemXml->GetKlasse(index) : IXMLKlasseType();
    SetField(kName, klasse ? NormalizeName(klasse.GetName()) : std::string());
    SetField(kMemo, klasse ? klasse.GetInfo() : std::string());
    SetEdited(kPage, false);
}

bool TConfigController::WriteClass(IXMLKlasseType& klasse, const std::string& name) {
    klasse.SetName(name);
    klasse.SetInfo(Field(kMemo));
    if (!glbKemXml->Save())
        return false;
    SetEdited(kPage, false);
    return true;
}

void TConfigController::btnKlasseNewClick() {
    if (!ValidateName(kName, kNeedClassName))
        return;
    const std::string name = Field(kName);
    if (!ReopenForChange()) {
        WriteFailed(ClassMessage(name, kCouldNotCreateEnd));
        return;
    }
    if (ListHoldsNoCase(kPage, name)) {
        Refuse(ClassMessage(name, kExistsEnd), kName);
        return;
    }
    // Two classes in one folder would share their files, and deleting one
    // would take the other's.
    const std::string folder = glbKemXml->GetKlasseDir(name);
    if (!ClassesUsingFolder(folder, SchoolFiles()).empty()) {
        Refuse(FolderTakenMessage(folder), kName);
        return;
    }
    if (const TFolderCheck made = MakeFolder(folder, kExchangeFolders); !made.Ok()) {
        Refuse(FolderProblemMessage(folder, made), kName);
        return;
    }
    IXMLKlasseType klasse = glbKemXml->FindOrAddKlasse(name);
    if (!klasse) {
        Apply();
        ErrorBox(ClassMessage(name, kCouldNotCreateEnd));
        return;
    }
    if (!WriteClass(klasse, name)) {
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
    if (!ReopenForChange()) {
        WriteFailed(ClassMessage(old.display, kCouldNotChangeEnd));
        return;
    }
    const int index = ClassIndexOf(old);
    if (index < 0)
        return;
    const std::string newName = Field(kName);
    if (newName == old.display) {
        KeepClassWithItsFolder(index, old, newName);
        return;
    }
    // "5A" to "5a" is the class's own rename.
    if (ListHoldsNoCase(kPage, newName, &old)) {
        Refuse(ClassMessage(newName, kExistsEnd), kName);
        return;
    }
    ChangeClassName(index, old, newName);
}

void TConfigController::KeepClassWithItsFolder(int index, const TNameEntry& old, const std::string& newName) {
    IXMLKlasseType klasse = glbKemXml->GetKlasse(index);
    const std::string oldFolder = glbKemXml->GetKlasseDir(old.key);
    const std::string newFolder = glbKemXml->GetKlasseDir(newName);
    std::string name = newName;
    bool moved = false;
    if (old.key != newName && !IsSameFolder(oldFolder, newFolder)) {
        const std::vector<std::string> files = SchoolFiles();
        const TClassPlace self = PlaceOfClass(index);
        const bool hasFolder = IsPathTaken(oldFolder);
        // The normalised name never takes another class's folder; the
        // folder follows the name only where nothing is in its way and no
        // other class uses it.
        bool follows = !IsFolderUsedByOtherClass(newFolder, files, self);
        if (follows && hasFolder) {
            moved = !IsPathTaken(newFolder) && CheckNewFolder(newFolder).Ok() && IsChangeableSchoolPath(oldFolder) &&
                    !IsFolderUsedByOtherClass(oldFolder, files, self) && RenameFolder(newFolder, oldFolder);
            follows = moved;
        }
        if (!follows)
            name = old.key;
    }
    if (!WriteClass(klasse, name)) {
        if (moved && !RenameFolder(oldFolder, newFolder))
            LogError("KeepClassWithItsFolder: folder '%s' could not be given back its name '%s'", newFolder.c_str(),
                     oldFolder.c_str());
        WriteFailed(ClassMessage(old.display, kCouldNotChangeEnd));
        return;
    }
    FillClassList();
}

void TConfigController::ChangeClassName(int index, const TNameEntry& old, const std::string& newName) {
    const std::string oldFolder = glbKemXml->GetKlasseDir(old.key);
    const std::string newFolder = glbKemXml->GetKlasseDir(newName);
    // "5a/b" and "5a:b" share a folder: only the name changes.
    bool move = false;
    if (!IsSameFolder(oldFolder, newFolder)) {
        const std::vector<std::string> files = SchoolFiles();
        const TClassPlace self = PlaceOfClass(index);
        if (IsFolderUsedByOtherClass(newFolder, files, self)) {
            Refuse(FolderTakenMessage(newFolder), kName);
            return;
        }
        if (const TFolderCheck check = CheckNewFolder(newFolder); !check.Ok()) {
            Refuse(FolderProblemMessage(newFolder, check), kName);
            return;
        }
        // A folder that another class uses too stays with it; folders are
        // made when first used, so a class without one is renamed without one.
        move = IsPathTaken(oldFolder) && !IsFolderUsedByOtherClass(oldFolder, files, self);
        if (move && !IsChangeableSchoolPath(oldFolder)) {
            Refuse(RenameFailedMessage(oldFolder, newFolder) + "\r\n" + kWhyThroughLink, kName);
            return;
        }
    }
    // A folder that no class uses is deleted only when the teacher agrees.
    if (move && IsPathTaken(newFolder)) {
        if (!ConfirmDeleteBox(kFolderBegin + newFolder + kFolderExistsEnd) ||
            !DeleteChildFolder(newFolder, glbKemXml->GetSchuleDir())) {
            ErrorBox(RenameFailedMessage(oldFolder, newFolder));
            FillClassList();
            return;
        }
        // Read again: the console may have saved the file while the question
        // was open, and saving the copy read before would take that back.
        index = ReopenForChange() ? ClassIndexOf(old) : -1;
        if (index < 0) {
            WriteFailed(ClassMessage(old.display, kCouldNotChangeEnd));
            return;
        }
    }
    if (move && !RenameFolder(newFolder, oldFolder)) {
        ErrorBox(RenameFailedMessage(oldFolder, newFolder));
        FillClassList();
        return;
    }
    IXMLKlasseType klasse = glbKemXml->GetKlasse(index);
    if (!WriteClass(klasse, newName)) {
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
    if (!ReopenForChange()) {
        WriteFailed(ClassMessage(klasse.display, kCouldNotDeleteEnd));
        return;
    }
    // The question says how many files go with the class's folder, when it
    // goes: not when another class uses it too.
    const std::string folder = glbKemXml->GetKlasseDir(klasse.key);
    const int before = ClassIndexOf(klasse);
    const bool folderGoes = before >= 0 && IsExistingDirectory(folder) &&
                            !IsFolderUsedByOtherClass(folder, SchoolFiles(), PlaceOfClass(before));
    const int files = folderGoes ? FilesDeletedWith(folder) : 0;
    if (!ConfirmDeleteBox(DeleteClassQuestion(klasse.display, folder, files)))
        return;
    // Read again: the file may have changed while the question was open.
    if (!ReopenForChange()) {
        WriteFailed(ClassMessage(klasse.display, kCouldNotDeleteEnd));
        return;
    }
    const int index = ClassIndexOf(klasse);
    // The files go only once the school file no longer names the class.
    if (index >= 0 && !glbKemXml->DeleteKlasseAt(index)) {
        WriteFailed(ClassMessage(klasse.display, kCouldNotDeleteEnd));
        return;
    }
    if (index >= 0)
        DeleteClassFolder(folder);
    // Also without a folder: the deleted class leaves the list.
    FillClassList();
}

void TConfigController::DeleteClassFolder(const std::string& folder) {
    // A folder that another class still uses stays.
    if (folder.empty() || !IsPathTaken(folder) || !ClassesUsingFolder(folder, SchoolFiles()).empty())
        return;
    if (DeleteChildFolder(folder, glbKemXml->GetSchuleDir()))
        return;
    Apply();
    ErrorBox(NotDeletedMessage(kFolderBegin + folder + kCouldNotDeleteEnd, folder));
}

void TConfigController::btnKlasseBearbeitenClick() {
    const TNameEntry* entry = SelectedEntry(kPage);
    FClassName = entry ? entry->key : std::string();
    m_classIndex = entry ? entry->index : -1;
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
