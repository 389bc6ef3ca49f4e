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
// key (the stored class name, the student's login), so that a name holding
// "=" or stored with stray blanks is still found.
//
// Main thread only.

#include "configeditor/mainwindow/ConfigView.h"
#include "configeditor/mainwindow/ConfigViewState.h"
#include "schooldata/XmlTypes.h"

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
};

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
    // The selected entry's text as the list shows it now; "" when none.
    std::string CurrentDisplay(TConfigPage page);
    void SetEntries(TConfigPage page, std::vector<TNameEntry> entries, const std::string& keepSelected);
    void ClearEntries(TConfigPage page);
    void SelectKey(TConfigPage page, const std::string& key);
    void ShowSelected(TConfigPage page);
    // Selects the first entry of the key and shows it.
    void SelectAndShow(TConfigPage page, const std::string& key);
    bool ListHoldsNoCase(TConfigPage page, const std::string& display);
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
    // Reads the school file again and makes school (and on the students
    // page FClassName) current; false when it is gone. Every change starts
    // here, so that it is made to the file as another program may have
    // rewritten it since the page was filled.
    bool ReopenForChange(const std::string& school);

    // Schools page steps. The writes save the school file at once; false
    // when it could not be written.
    bool WriteSchool(IXMLSchuleType& school);
    bool SchoolFolderIsListed(const std::string& folder);
    void DeleteSchool(const TNameEntry& school);

    // Classes page steps.
    bool WriteClass(IXMLKlasseType& klasse);
    bool ClassFolderIsListed(const std::string& folder, const std::string& exceptKey);
    // The rename with its folder, and the list refilled; a refusal leaves
    // the edits as they are, with the focus on the name.
    void ChangeClassName(IXMLKlasseType& klasse, const TNameEntry& old, const std::string& newName);
    void DeleteClassFolder(const std::string& folder, const std::string& key);

    // Students page steps.
    bool WriteStudent(IXMLMemberType& member);
    std::string EditedStudentDisplay() const;

    IConfigView& m_view;
    TConfigViewState m_state;
    std::vector<TNameEntry> m_schools;  // the schools list's entries
    std::vector<TNameEntry> FNames;     // the classes or students list's entries
    std::string FSchoolName;
    std::string FClassName;
    bool m_shown = false;
    bool m_started = false;
};
