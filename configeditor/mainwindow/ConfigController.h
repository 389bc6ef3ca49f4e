#pragma once
// The logic of the editor's main window, without widgets: three pages (the
// schools, the classes of one school, the students of one class), what each
// list holds and which entry is selected, the edited state of each page, the
// buttons' enabling, the Enter keys, the checks of every name, and each
// page's add, change and delete with the folders that go with them. Every
// change is written to the school file at once. The window (TMainConfigForm)
// forwards its events here and draws the state that this decides.
//
// The lists keep each entry's shown text (the normalised name) beside its
// key (the stored name, the student's login) and the position of the element
// it shows, so that a name holding "=" or stored with stray blanks is still
// found, and of two names that differ only in case (or not at all) each entry
// stands for its own element.
//
// Main thread only.

#include "configeditor/folders/ClassFolderUse.h"
#include "configeditor/mainwindow/ConfigView.h"
#include "configeditor/mainwindow/ConfigViewState.h"
#include "schooldata/XmlTypes.h"

#include <functional>
#include <string>
#include <vector>

// ConfirmBox "Änderungen speichern ?": true on Yes.
bool ConfirmSaveChanges();

// The sort order of the lists: without regard to case, umlauts beside their
// base letters, then by bytes.
bool NameLess(const std::string& a, const std::string& b);

struct TNameEntry {
    std::string display;  // shown in the list
    std::string key;      // stored name or login
    // The element's position: its line of the school list, its class among
    // the school's, its student among the class's.
    int index = -1;
};

// The position of the entry's element among count elements whose keys
// keyAt gives: its own while that still has the entry's key, else the first
// of the key (the file was changed by another program since the list was
// filled); -1 when there is none.
int PositionOfEntry(const TNameEntry& entry, int count, const std::function<std::string(int)>& keyAt);

class TConfigController {
public:
    // The window's construction: the version text, a fresh glbKemXml (read
    // from the schools folder) and the caption.
    explicit TConfigController(IConfigView& view);
    TConfigController(const TConfigController&) = delete;
    TConfigController& operator=(const TConfigController&) = delete;

    // The window is shown: true the first time only, when the deferred
    // start-up is to be started (the window is shown again after a restore
    // from minimised).
    bool OnShow();
    // The deferred start-up: the data folder set up again, the caption, the
    // settings; then the schools page, or the window closes. Runs once.
    void TimerStartTimer();
    // Menu "Beenden": asks, then closes.
    void Beenden1Click();
    // Menu "Hilfe" > "Inhalt" (F1): the program's PDF when it exists.
    void miInhaltClick();
    void UpdateCaption();

    // A user's change of an edit's text (the change handlers); marks the
    // edit's page edited.
    void FieldChanged(TConfigField field, const std::string& text);
    // Enter in an edit (the key handlers).
    void EnterPressed(TConfigField field);
    // A click on a list entry; a double click on a school or class.
    void ListClicked(TConfigPage page, int index);
    void ListDoubleClicked(TConfigPage page, int index);

    // Schools page.
    void OpenSchoolsPage();
    void FillSchoolList();
    void RescanSchools();
    void ShowSelectedSchool();
    std::string SelectedSchoolName();
    void btnSchuleNewClick();
    void btnSchuleSaveClick();
    void btnSchuleDeleteClick();
    void btnSchuleBearbeitenClick();
    void btnSchuleCancelClick();

    // Classes page.
    void OpenClassesPage();
    void FillClassList();
    void ShowSelectedClass();
    std::string SelectedClassName();
    void btnKlasseNewClick();
    void btnKlasseSaveClick();
    void btnKlasseDeleteClick();
    void btnKlasseBearbeitenClick();
    void btnKlasseCancelClick();
    void btnKlasseBackClick();

    // Students page.
    void OpenStudentsPage();
    void FillStudentList();
    void ShowSelectedStudent();
    std::string SelectedStudentName();
    std::string SelectedStudentLogin();
    void btnSchuelerNewClick();
    void btnSchuelerSaveClick();
    void btnSchuelerDeleteClick();
    void btnSchuelerCancelClick();
    void btnSchuelerBackClick();

    const TConfigViewState& state() const { return m_state; }
    // FNames: the class or student list behind the page shown.
    const std::vector<TNameEntry>& names() const { return FNames; }
    const std::string& schoolName() const { return FSchoolName; }
    const std::string& className() const { return FClassName; }

private:
    std::vector<TNameEntry>& EntriesOf(TConfigPage page);
    // The selection rule: none selected picks the first, past the end the
    // last; -1 for an empty list.
    int SelectedIndex(TConfigPage page);
    const TNameEntry* SelectedEntry(TConfigPage page);
    // The selected entry as the list shows it now; an empty entry when none.
    TNameEntry CurrentEntry(TConfigPage page);
    // Fills the list and selects again the entry kept: the same element,
    // else the first of its key, else of its text (exactly, then without
    // regard to case, as a list box finds it); none when it is gone.
    void SetEntries(TConfigPage page, std::vector<TNameEntry> entries, const TNameEntry& keep);
    void ClearEntries(TConfigPage page);
    // Selects the entry of the key at index, else the first of the key.
    void SelectKey(TConfigPage page, const std::string& key, int index = -1);
    void ShowSelected(TConfigPage page);
    void SelectAndShow(TConfigPage page, const std::string& key, int index = -1);
    // True when an entry other than except shows display, ignoring case.
    bool ListHoldsNoCase(TConfigPage page, const std::string& display, const TNameEntry* except = nullptr);
    void ShowPage(TConfigPage page);
    void SetEdited(TConfigPage page, bool edited);
    void SetField(TConfigField field, const std::string& text);
    const std::string& Field(TConfigField field) const { return m_state.Field(field); }
    // The name edit normalised and written back; false, after the box, when
    // it is empty.
    bool ValidateName(TConfigField field, const char* emptyMessage);
    void Refuse(const std::string& message, TConfigField field);
    void UpdateButtons();
    void Apply();

    // After a write that failed: the box, then the page shows what the files
    // hold (a page whose school or class is gone falls back to the one above).
    void WriteFailed(const std::string& message);
    // Reads the school's file again and makes it current: the school of the
    // entry's line while that line still holds it, else the first of the
    // entry's name. Every change starts here, so that it is made to the file
    // as another program may have rewritten it since the page was filled.
    IXMLSchuleType ReopenSchool(const TNameEntry& school);
    // The school list's line of the entry's school (PositionOfEntry).
    int SchoolLineOf(const TNameEntry& school);
    // The same for the school whose classes are shown, and on the students
    // page also its class; false when one of them is gone.
    bool ReopenForChange();
    // The school files of the list and the open one: where the classes that
    // may use a class folder are found.
    std::vector<std::string> SchoolFiles();

    // Schools page steps. The writes save the school file at once; false
    // when it could not be written.
    bool WriteSchool(IXMLSchuleType& school);
    bool SchoolFolderIsListed(const std::string& folder);
    // The folder of the school file of school list line line.
    std::string SchoolFolderAt(int line);
    // The rename, with the folder when it holds this school alone; a refusal
    // leaves the edits as they are, with the focus on the name.
    void ChangeSchoolName(IXMLSchuleType& school, const TNameEntry& old, const std::string& newName);
    void DeleteSchool(const TNameEntry& school);

    // Classes page steps.
    // The position of the entry's class in the open school, and of the
    // entry's student in the open class (PositionOfEntry).
    int ClassIndexOf(const TNameEntry& entry);
    // The class at index of the open school as a place in the school files.
    TClassPlace PlaceOfClass(int index);
    bool WriteClass(IXMLKlasseType& klasse, const std::string& name);
    // The rename with its folder, and the list refilled; a refusal leaves
    // the edits as they are, with the focus on the name.
    void ChangeClassName(int index, const TNameEntry& old, const std::string& newName);
    // A change that leaves the shown name as it is but would store it
    // normalised (a name stored with stray blanks): the folder follows the
    // name when it can without a question, else the stored name is kept.
    void KeepClassWithItsFolder(int index, const TNameEntry& old, const std::string& newName);
    void DeleteClassFolder(const std::string& folder);

    // Students page steps.
    int StudentIndexOf(const TNameEntry& entry);
    bool WriteStudent(IXMLMemberType& member);
    std::string EditedStudentDisplay() const;

    IConfigView& m_view;
    TConfigViewState m_state;
    std::vector<TNameEntry> m_schools;  // the schools list's entries
    std::vector<TNameEntry> FNames;     // the classes or students list's entries
    std::string FSchoolName;
    std::string FClassName;
    int m_schoolIndex = -1;  // FSchoolName's line of the school list
    int m_classIndex = -1;   // FClassName's position in its school
    bool m_shown = false;
    bool m_started = false;
};
