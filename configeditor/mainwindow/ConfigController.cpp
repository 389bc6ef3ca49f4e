/*
 * Holds the parts of the controller that every page shares: the start-up, the list entries and
 * their selection, the sort order, the reading again of the school file before a change, and the
 * enabling of the buttons. Handlers change m_state and then call Apply. Apply works out the
 * buttons and hands the whole state to the view.
 */
#include "configeditor/mainwindow/ConfigController.h"

#include "base/Logger.h"
#include "base/StringFunctions.h"
#include "configeditor/mainwindow/ConfigTexts.h"
#include "configeditor/startup/EditorHooks.h"
#include "configeditor/startup/FileVersion.h"
#include "schooldata/AppPaths.h"
#include "schooldata/KemXml.h"
#include "schooldata/MessageBoxes.h"
#include "schooldata/TextHelpers.h"
#include "ui/HelpFile.h"

#include <algorithm>
#include <functional>

namespace {

// German order: an umlaut sorts with its base letter, ß as "ss".
std::string SortKey(const std::string& text) {
    // The fold table lists only capital umlauts, so a lower-case umlaut is folded only where
    // StrToUpper has already made it a capital.
    std::string key = StrToUpper(text);
    struct Fold {
        const char* from;
        const char* to;
    };
    for (const Fold& fold : {Fold{"Ä", "A"}, Fold{"Ö", "O"}, Fold{"Ü", "U"}, Fold{"ß", "SS"}}) {
        // The search goes on from the replacement. None of the replacements holds the text it
        // replaces, so the loop ends; "ÖL" becomes "OL" and sorts before "OM".
        for (size_t pos = key.find(fold.from); pos != std::string::npos; pos = key.find(fold.from, pos))
            key.replace(pos, std::char_traits<char>::length(fold.from), fold.to);
    }
    return key;
}

}  // namespace

// Every field not named here belongs to the students page.
TConfigPage PageOf(TConfigField field) {
    switch (field) {
    case TConfigField::SchoolName:
    case TConfigField::SchoolMemo: return TConfigPage::Schools;
    case TConfigField::ClassName:
    case TConfigField::ClassMemo: return TConfigPage::Classes;
    default: return TConfigPage::Students;
    }
}

bool ConfirmSaveChanges() { return ConfirmBox(kSaveChangesQuestion); }

bool NameLess(const std::string& a, const std::string& b) {
    const std::string keyA = SortKey(a);
    const std::string keyB = SortKey(b);
    // Equal keys fall back to raw bytes so the order is strict: "Anna" and "anna" both give
    // "ANNA", and "Anna" comes first because 'A' < 'a'.
    return keyA != keyB ? keyA < keyB : a < b;
}

// Any document held earlier is deleted before a new one is made, so the pages start from a fresh
// glbKemXml.
TConfigController::TConfigController(IConfigView& view) : m_view(view) {
    glbVersionText = VersionText(ModuleVersionOf());
    delete glbKemXml;
    glbKemXml = new TKemXml;
    UpdateCaption();
}

bool TConfigController::OnShow() {
    if (m_shown)
        return false;
    m_shown = true;
    return true;
}

// The m_started guard stops a second timer tick from running the start-up again.
void TConfigController::TimerStartTimer() {
    if (m_started)
        return;
    m_started = true;
    glbDataDir = GetDataDir();
    LogDebug("InitConfig: setupApplicationDirectorys");
    setupApplicationDirectorys();
    UpdateCaption();
    LogDebug("InitConfig: LoadConfig");
    // If the settings fail to load, the window closes before any page is shown.
    if (LoadEditorConfigs())
        OpenSchoolsPage();
    else
        m_view.CloseWindow();
}

void TConfigController::Beenden1Click() {
    if (ConfirmBox(kQuitQuestion))
        m_view.CloseWindow();
}

void TConfigController::miInhaltClick() { OpenHelpFile(); }

// The schools folder joins the caption only once it is known. Before the start-up it is empty.
void TConfigController::UpdateCaption() {
    m_state.caption = kCaptionPrefix + glbVersionText;
    if (!glbSchulenDir.empty())
        m_state.caption += kCaptionFolderSeparator + glbSchulenDir;
    Apply();
}

void TConfigController::FieldChanged(TConfigField field, const std::string& text) {
    SetField(field, text);
    SetEdited(PageOf(field), true);
    Apply();
}

// Enter on the surname only moves the focus to the first name; Enter on the first name adds the
// student and goes back to the surname, so students can be typed one after another.
void TConfigController::EnterPressed(TConfigField field) {
    switch (field) {
    case TConfigField::SchoolName:
        btnSchuleNewClick();
        m_view.FocusField(field, true);
        break;
    case TConfigField::ClassName:
        btnKlasseNewClick();
        m_view.FocusField(field, true);
        break;
    case TConfigField::StudentName:
        m_view.FocusField(TConfigField::StudentVorname, true);
        break;
    case TConfigField::StudentVorname:
        btnSchuelerNewClick();
        m_view.FocusField(TConfigField::StudentName, true);
        break;
    default:
        break;
    }
}

// The index is stored as the view gives it. SelectedIndex brings it into range later.
void TConfigController::ListClicked(TConfigPage page, int index) {
    m_state.Page(page).selected = index;
    ShowSelected(page);
    Apply();
}

// A double click on a student only selects it.
void TConfigController::ListDoubleClicked(TConfigPage page, int index) {
    m_state.Page(page).selected = index;
    if (page == TConfigPage::Schools)
        btnSchuleBearbeitenClick();
    else if (page == TConfigPage::Classes)
        btnKlasseBearbeitenClick();
}

std::vector<TNameEntry>& TConfigController::EntriesOf(TConfigPage page) {
    // The classes and students pages share FNames, so opening either page must refill it.
    return page == TConfigPage::Schools ? m_schools : FNames;
}

// The clamped value is written back: 5 in a list of 3 becomes 2, and -1 in a list of 3 becomes 0.
int TConfigController::SelectedIndex(TConfigPage page) {
    const int count = static_cast<int>(EntriesOf(page).size());
    int& selected = m_state.Page(page).selected;
    if (count == 0)
        selected = -1;
    else if (selected < 0)
        selected = 0;
    else if (selected >= count)
        selected = count - 1;
    return selected;
}

const TNameEntry* TConfigController::SelectedEntry(TConfigPage page) {
    const int index = SelectedIndex(page);
    return index < 0 ? nullptr : &EntriesOf(page)[static_cast<size_t>(index)];
}

// Unlike SelectedEntry, this does not clamp. An index out of range yields an empty entry, and
// SetEntries then selects nothing.
TNameEntry TConfigController::CurrentEntry(TConfigPage page) {
    const std::vector<TNameEntry>& entries = EntriesOf(page);
    const int index = m_state.Page(page).selected;
    return index >= 0 && index < static_cast<int>(entries.size()) ? entries[static_cast<size_t>(index)]
                                                                  : TNameEntry();
}

void TConfigController::SetEntries(TConfigPage page, std::vector<TNameEntry> entries, const TNameEntry& keep) {
    // The sort is stable, so entries with identical names keep their order from the file.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TNameEntry& a, const TNameEntry& b) { return NameLess(a.display, b.display); });
    TConfigPageState& pageState = m_state.Page(page);
    pageState.items.clear();
    for (const TNameEntry& entry : entries)
        pageState.items.push_back(entry.display);
    EntriesOf(page) = std::move(entries);
    // If the kept entry is not found, nothing stays selected here. SelectedIndex then picks the
    // first entry.
    pageState.selected = -1;
    if (keep.display.empty() && keep.key.empty())
        return;
    const std::vector<TNameEntry>& filled = EntriesOf(page);
    const std::string upper = StrToUpper(keep.display);
    using Match = std::function<bool(const TNameEntry&)>;
    // The tests are tried in this order and the first hit wins. For example, a class kept as "5a"
    // at position 3 may now be at position 2 after another program changed the file: the first
    // test fails and the second finds it by its key.
    const Match matches[] = {
        [&](const TNameEntry& entry) { return entry.key == keep.key && entry.index == keep.index; },
        [&](const TNameEntry& entry) { return entry.key == keep.key; },
        [&](const TNameEntry& entry) { return entry.display == keep.display; },
        [&](const TNameEntry& entry) { return StrToUpper(entry.display) == upper; },
    };
    for (const Match& match : matches) {
        auto found = std::find_if(filled.begin(), filled.end(), match);
        if (found != filled.end()) {
            pageState.selected = static_cast<int>(found - filled.begin());
            return;
        }
    }
}

void TConfigController::ClearEntries(TConfigPage page) { SetEntries(page, {}, TNameEntry()); }

// The default index of -1 never matches a real position, so only the key search applies.
void TConfigController::SelectKey(TConfigPage page, const std::string& key, int index) {
    const std::vector<TNameEntry>& entries = EntriesOf(page);
    auto found = std::find_if(entries.begin(), entries.end(),
                              [&](const TNameEntry& entry) { return entry.key == key && entry.index == index; });
    if (found == entries.end())
        found = std::find_if(entries.begin(), entries.end(), [&](const TNameEntry& entry) { return entry.key == key; });
    m_state.Page(page).selected = found == entries.end() ? -1 : static_cast<int>(found - entries.begin());
}

void TConfigController::ShowSelected(TConfigPage page) {
    switch (page) {
    case TConfigPage::Schools: ShowSelectedSchool(); break;
    case TConfigPage::Classes: ShowSelectedClass(); break;
    case TConfigPage::Students: ShowSelectedStudent(); break;
    }
}

void TConfigController::SelectAndShow(TConfigPage page, const std::string& key, int index) {
    SelectKey(page, key, index);
    ShowSelected(page);
    Apply();
}

// The entry being renamed is recognised by its key and index. This lets "5A" become "5a" without a
// clash with itself.
bool TConfigController::ListHoldsNoCase(TConfigPage page, const std::string& display, const TNameEntry* except) {
    const std::string wanted = StrToUpper(display);
    const std::vector<TNameEntry>& entries = EntriesOf(page);
    return std::any_of(entries.begin(), entries.end(), [&](const TNameEntry& entry) {
        const bool itself = except != nullptr && entry.key == except->key && entry.index == except->index;
        return !itself && StrToUpper(entry.display) == wanted;
    });
}

void TConfigController::ShowPage(TConfigPage page) { m_state.page = page; }

void TConfigController::SetEdited(TConfigPage page, bool edited) { m_state.Page(page).edited = edited; }

void TConfigController::SetField(TConfigField field, const std::string& text) { m_state.Field(field) = text; }

// The name is normalised in place before the check, so a name that normalises to nothing is
// refused.
bool TConfigController::ValidateName(TConfigField field, const char* emptyMessage) {
    SetField(field, NormalizeName(Field(field)));
    if (!Field(field).empty())
        return true;
    Refuse(emptyMessage, field);
    return false;
}

void TConfigController::Refuse(const std::string& message, TConfigField field) {
    // The state is drawn before the modal box, so the box shows over the current state.
    Apply();
    ErrorBox(message);
    m_view.FocusField(field, false);
}

void TConfigController::WriteFailed(const std::string& message) {
    Apply();
    ErrorBox(message);
    // The open document still holds what did not reach the file: it is read
    // again, so that the page shows what is stored.
    if (m_state.page == TConfigPage::Schools) {
        // On the schools page, scanning the list again is enough. The class and student pages
        // first need their school, and the students page also needs its class; where one is gone,
        // the page above opens instead.
        RescanSchools();
        return;
    }
    if (!ReopenSchool({FSchoolName, FSchoolName, m_schoolIndex})) {
        OpenSchoolsPage();
        return;
    }
    if (m_state.page == TConfigPage::Classes) {
        FillClassList();
        return;
    }
    if (!ReopenForChange()) {
        OpenClassesPage();
        return;
    }
    FillStudentList();
}

int PositionOfEntry(const TNameEntry& entry, int count, const std::function<std::string(int)>& keyAt) {
    // The entry's own position is tried first, then the first element with the same key.
    if (entry.index >= 0 && entry.index < count && keyAt(entry.index) == entry.key)
        return entry.index;
    for (int i = 0; i < count; ++i)
        if (keyAt(i) == entry.key)
            return i;
    return -1;
}

int TConfigController::SchoolLineOf(const TNameEntry& school) {
    return PositionOfEntry(school, glbKemXml->GetSchuleCount(), [](int i) { return glbKemXml->GetSchuleName(i); });
}

IXMLSchuleType TConfigController::ReopenSchool(const TNameEntry& school) {
    // The console or a second editor may have saved the file meanwhile;
    // saving the copy read when the page was filled would take that back.
    const int line = SchoolLineOf(school);
    // An empty handle means the school is no longer in the list.
    return line < 0 ? IXMLSchuleType() : glbKemXml->GetSchuleAt(line);
}

bool TConfigController::ReopenForChange() {
    if (!ReopenSchool({FSchoolName, FSchoolName, m_schoolIndex}))
        return false;
    if (m_state.page != TConfigPage::Students)
        return true;
    const int index = ClassIndexOf({FClassName, FClassName, m_classIndex});
    return index >= 0 && glbKemXml->SelectKlasseAt(index);
}

std::vector<std::string> TConfigController::SchoolFiles() {
    std::vector<std::string> files;
    // The open document's own file is listed first, followed by each file of the school list.
    if (IXMLRootType document = glbKemXml->Document())
        files.push_back(document.OwnerDocument().FileName());
    const int count = glbKemXml->GetSchuleCount();
    for (int i = 0; i < count; ++i)
        files.push_back(glbKemXml->GetSchuleFile(i));
    return files;
}

void TConfigController::UpdateButtons() {
    for (TConfigPage page : {TConfigPage::Schools, TConfigPage::Classes, TConfigPage::Students}) {
        TConfigPageState& pageState = m_state.Page(page);
        const bool edited = pageState.edited;
        const bool entries = !pageState.items.empty();
        TConfigButtons& buttons = pageState.buttons;
        // Adding, changing and discarding are enabled only while the page is edited. While it is
        // edited, opening a school or class and going back stay disabled. Deleting needs an entry.
        // The students page has no open button, and the schools page has no back button.
        buttons.hinzufuegen = buttons.aendern = buttons.verwerfen = edited;
        buttons.loeschen = entries;
        buttons.bearbeiten = page != TConfigPage::Students && !edited && entries;
        buttons.zurueck = page != TConfigPage::Schools && !edited;
    }
}

// Every change of state ends here, so the buttons are worked out again before the view draws.
void TConfigController::Apply() {
    UpdateButtons();
    m_view.ApplyState(m_state);
}
