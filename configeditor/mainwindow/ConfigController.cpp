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

namespace {

// German order: an umlaut sorts with its base letter, ß as "ss".
std::string SortKey(const std::string& text) {
    std::string key = StrToUpper(text);
    struct Fold {
        const char* from;
        const char* to;
    };
    for (const Fold& fold : {Fold{"Ä", "A"}, Fold{"Ö", "O"}, Fold{"Ü", "U"}, Fold{"ß", "SS"}}) {
        for (size_t pos = key.find(fold.from); pos != std::string::npos; pos = key.find(fold.from, pos))
            key.replace(pos, std::char_traits<char>::length(fold.from), fold.to);
    }
    return key;
}

}  // namespace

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
    return keyA != keyB ? keyA < keyB : a < b;
}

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

void TConfigController::TimerStartTimer() {
    if (m_started)
        return;
    m_started = true;
    glbDataDir = GetDataDir();
    LogDebug("InitConfig: setupApplicationDirectorys");
    setupApplicationDirectorys();
    UpdateCaption();
    LogDebug("InitConfig: LoadConfig");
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

void TConfigController::ListClicked(TConfigPage page, int index) {
    m_state.Page(page).selected = index;
    ShowSelected(page);
    Apply();
}

void TConfigController::ListDoubleClicked(TConfigPage page, int index) {
    m_state.Page(page).selected = index;
    if (page == TConfigPage::Schools)
        btnSchuleBearbeitenClick();
    else if (page == TConfigPage::Classes)
        btnKlasseBearbeitenClick();
}

std::vector<TNameEntry>& TConfigController::EntriesOf(TConfigPage page) {
    return page == TConfigPage::Schools ? m_schools : FNames;
}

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

std::string TConfigController::CurrentDisplay(TConfigPage page) {
    const std::vector<TNameEntry>& entries = EntriesOf(page);
    const int index = m_state.Page(page).selected;
    return index >= 0 && index < static_cast<int>(entries.size()) ? entries[static_cast<size_t>(index)].display
                                                                    : std::string();
}

void TConfigController::SetEntries(TConfigPage page, std::vector<TNameEntry> entries, const std::string& keepSelected) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TNameEntry& a, const TNameEntry& b) { return NameLess(a.display, b.display); });
    TConfigPageState& pageState = m_state.Page(page);
    pageState.items.clear();
    for (const TNameEntry& entry : entries)
        pageState.items.push_back(entry.display);
    EntriesOf(page) = std::move(entries);
    // The list finds a name as its list box would: exactly, else without
    // regard to case.
    pageState.selected = -1;
    if (keepSelected.empty())
        return;
    const std::vector<std::string>& items = pageState.items;
    auto found = std::find(items.begin(), items.end(), keepSelected);
    if (found == items.end())
        found = std::find_if(items.begin(), items.end(),
                             [&](const std::string& item) { return StrToUpper(item) == StrToUpper(keepSelected); });
    if (found != items.end())
        pageState.selected = static_cast<int>(found - items.begin());
}

void TConfigController::ClearEntries(TConfigPage page) { SetEntries(page, {}, std::string()); }

void TConfigController::SelectKey(TConfigPage page, const std::string& key) {
    const std::vector<TNameEntry>& entries = EntriesOf(page);
    auto found = std::find_if(entries.begin(), entries.end(), [&](const TNameEntry& entry) { return entry.key == key; });
    m_state.Page(page).selected = found == entries.end() ? -1 : static_cast<int>(found - entries.begin());
}

void TConfigController::ShowSelected(TConfigPage page) {
    switch (page) {
    case TConfigPage::Schools: ShowSelectedSchool(); break;
    case TConfigPage::Classes: ShowSelectedClass(); break;
    case TConfigPage::Students: ShowSelectedStudent(); break;
    }
}

void TConfigController::SelectAndShow(TConfigPage page, const std::string& key) {
    SelectKey(page, key);
    ShowSelected(page);
    Apply();
}

bool TConfigController::ListHoldsNoCase(TConfigPage page, const std::string& display) {
    const std::string wanted = StrToUpper(display);
    const std::vector<TNameEntry>& entries = EntriesOf(page);
    return std::any_of(entries.begin(), entries.end(),
                       [&](const TNameEntry& entry) { return StrToUpper(entry.display) == wanted; });
}

void TConfigController::ShowPage(TConfigPage page) { m_state.page = page; }

void TConfigController::SetEdited(TConfigPage page, bool edited) { m_state.Page(page).edited = edited; }

void TConfigController::SetField(TConfigField field, const std::string& text) { m_state.Field(field) = text; }

bool TConfigController::ValidateName(TConfigField field, const char* emptyMessage) {
    SetField(field, NormalizeName(Field(field)));
    if (!Field(field).empty())
        return true;
    Refuse(emptyMessage, field);
    return false;
}

void TConfigController::Refuse(const std::string& message, TConfigField field) {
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
        RescanSchools();
        return;
    }
    glbKemXml->LoadSchuleFile(FSchoolName);
    if (!glbKemXml->GetSchule(FSchoolName)) {
        OpenSchoolsPage();
        return;
    }
    if (m_state.page == TConfigPage::Classes) {
        FillClassList();
        return;
    }
    if (!glbKemXml->SelectKlasse(FClassName)) {
        OpenClassesPage();
        return;
    }
    FillStudentList();
}

bool TConfigController::ReopenForChange(const std::string& school) {
    // The console or a second editor may have saved the file meanwhile;
    // saving the copy read when the page was filled would take that back.
    glbKemXml->LoadSchuleFile(school);
    if (!glbKemXml->GetSchule(school))
        return false;
    return m_state.page != TConfigPage::Students || glbKemXml->SelectKlasse(FClassName);
}

void TConfigController::UpdateButtons() {
    for (TConfigPage page : {TConfigPage::Schools, TConfigPage::Classes, TConfigPage::Students}) {
        TConfigPageState& pageState = m_state.Page(page);
        const bool edited = pageState.edited;
        const bool entries = !pageState.items.empty();
        TConfigButtons& buttons = pageState.buttons;
        buttons.hinzufuegen = buttons.aendern = buttons.verwerfen = edited;
        buttons.loeschen = entries;
        buttons.bearbeiten = page != TConfigPage::Students && !edited && entries;
        buttons.zurueck = page != TConfigPage::Schools && !edited;
    }
}

void TConfigController::Apply() {
    UpdateButtons();
    m_view.ApplyState(m_state);
}
