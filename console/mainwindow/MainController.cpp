/*
 * Drives the main window through its choice, class and bar faces by editing one state record,
 * m_state, and handing all of it to the view through Apply after changes. Choosing runs as a small
 * loop: RunChoice alternates SchoolStep and ClassStep until one returns Stop. Each step rescans
 * the school file in glbKemXml, offers the configuration program when nothing is found, and opens
 * a lone school or class by itself once per cycle. A class that opens starts the session and
 * switches to the class face. Going back, configuring and closing all end the session first.
 */
#include "console/mainwindow/MainController.h"

#include "base/Logger.h"
#include "base/StringFunctions.h"
#include "classroom/KemUserList.h"
#include "classroom/NameCollation.h"
#include "console/mainwindow/MainWindowTexts.h"
#include "console/startup/ProgramMode.h"
#include "console/views/ConsoleViews.h"
#include "schooldata/AppPaths.h"
#include "schooldata/KemXml.h"
#include "schooldata/MessageBoxes.h"
#include "schooldata/SettingsCatalogue.h"

#include <algorithm>

namespace {

// The status line's texts keep a little distance from the window's edge.
std::string StatusLine(const std::string& text) { return "  " + text; }

// Items of the menus that only one of the two full faces shows.
const std::vector<const char*> kClassOnlyMenus = {"mmAnzeigenamen", "mmKleineSymbole", "mmMinimieren",
                                                  "mmMitNamenAnmelden", "miSchueler", "menuOptions",
                                                  "mmAuswaehlen", "miWebWeaver", "miTfK"};
// Shown on the choice face and hidden on the class face, the reverse of kClassOnlyMenus.
const std::vector<const char*> kChoiceOnlyMenus = {"miSymKlein", "miSymMittel", "miSymGross", "miShowListe"};
// Hidden once at construction in station mode. Neither ShowChoiceMenus nor ShowClassMenus touches
// them.
const std::vector<const char*> kStationHiddenMenus = {"Raumeinstellungen1", "pmRoomConfigKv", "pmRoomConfig"};

// A yes/no question without owner, system-modal, brought to the front.
bool ConfigQuestion(const char* text) {
    // Only a Yes answer gives true.
    return FlaggedBox(kConfigErrorCaption, text, kMbYesNo | kMbIconQuestion | kMbSystemModal | kMbSetForeground) ==
           kIdYes;
}

// The list view sorts by text, as the student list sorts names; the items
// are kept in that order so that the selection index means the same on both
// sides.
void SortItems(std::vector<ChoiceItem>& items) {
    const NameCollation collation;
    // stable_sort keeps names that collate as equal in their scan order, so the items do not swap
    // places between two scans.
    std::stable_sort(items.begin(), items.end(), [&collation](const ChoiceItem& a, const ChoiceItem& b) {
        return collation.Compare(a.text, b.text) < 0;
    });
}

}  // namespace

MainController::MainController(IMainView& view, ISessionServices& services, ConsoleViews& views,
                               IMainCommands& commands, IStudentCommands& students)
    : m_view(view), m_services(services), m_views(views), m_commands(commands), m_students(students) {
    // The exam-mode item starts hidden.
    m_state.menuVisible["mmKlausurmodus"] = false;
    m_state.iconSize = kSmallIconSize;
    m_barButtonSize = kDefaultBarButtonSize;
    if (glbStationMode) SetMenus(kStationHiddenMenus, false);
    // Fixed at construction from glbDataDir. OpenSchool appends the school's name to it.
    m_baseCaption = std::string(kBaseCaptionPrefix) + glbDataDir;
    m_services.DeleteDistributionPackage();
    m_state.face = MainFace::Choice;
    m_state.caption = m_baseCaption;
    // The window starts on the choice face, with its menus applied, before any school is scanned.
    ShowChoiceMenus();
}

bool MainController::OnShow() {
    // One start only, in both modes: the window is shown again when the bar
    // face changes its frame or the window comes back from minimised.
    if (!m_firstShow) return false;
    // Cleared before asking, so a later show never asks again.
    m_firstShow = false;
    // Kv mode skips the login question. A refused login closes the window and reports false.
    if (!glbKvMode && !m_view.AskLogin()) {
        m_view.CloseWindow();
        return false;
    }
    return true;
}

void MainController::StartConsole() {
    m_sessionOpen = false;
    if (!glbKvMode) {
        m_services.CloseSplash();
        RestartChoice();
        return;
    }
    // Kv mode goes straight to the bar face. If its start fails, the window closes without any
    // choice.
    if (!m_services.StartKvMode()) {
        m_view.CloseWindow();
        return;
    }
    m_state.face = MainFace::Bar;
    Apply();
    m_views.ShowBar();
}

bool MainController::OnClose() {
    // While the bar face holds saved full-window bounds, closing outside Kv mode brings the full
    // window back instead of closing.
    if (m_savedBounds.width > 0 && !glbKvMode) {
        ShowFullWindow();
        return false;
    }
    try {
        return EndSession();
    } catch (...) {
        LogError("Sitzungsende beim Schliessen fehlgeschlagen");
        return true;
    }
}

void MainController::BeginChoiceCycle() {
    // Each new cycle allows one automatic open of a lone school and one of a lone class.
    m_autoOpenSchool = true;
    m_autoOpenClass = true;
}

void MainController::RestartChoice() {
    BeginChoiceCycle();
    m_sessionOpen = false;
    ShowChoiceMenus();
    RunChoice(ChoiceStep::School);
}

void MainController::ChooseSchool() { RunChoice(ChoiceStep::School); }

void MainController::ChooseClass() { RunChoice(ChoiceStep::Class); }

void MainController::RunChoice(ChoiceStep step) {
    while (step != ChoiceStep::Stop) step = step == ChoiceStep::School ? SchoolStep() : ClassStep();
    Apply();
}

MainController::ChoiceStep MainController::SchoolStep() {
    for (;;) {
        m_state.statusText.clear();
        m_state.choiceHeader.clear();
        // Rescanned on every pass, so schools added by the configuration program are seen.
        glbKemXml->ScanSchulen();
        m_schoolCount = glbKemXml->GetSchuleCount();
        if (m_schoolCount > 0) break;
        // With no school and the question refused, an error box shows, the window closes and the
        // choice stops.
        if (!ConfigQuestion(kNoSchoolQuestion)) {
            FlaggedBox(kConfigErrorCaption, kNoSchoolEnd, kMbIconError | kMbSystemModal | kMbSetForeground);
            m_view.CloseWindow();
            return ChoiceStep::Stop;
        }
        // Input stays off while the configuration program runs. The loop then scans again.
        m_view.SetInputEnabled(false);
        m_services.StartConfigProgram();
        m_view.SetInputEnabled(true);
    }
    // Auto-open happens once per cycle. If the lone school fails to load, the school list is shown
    // instead.
    if (m_schoolCount == 1 && m_autoOpenSchool) {
        m_autoOpenSchool = false;
        if (OpenSchool(glbKemXml->GetSchuleName(0))) return ChoiceStep::Class;
    }
    ShowSchoolList();
    return ChoiceStep::Stop;
}

void MainController::ShowSchoolList() {
    SetStatusText(kChooseSchoolStatus);
    m_state.choiceHeader = kChooseSchoolHeader;
    m_state.choiceKind = ChoiceKind::Schools;
    m_state.choiceItems.clear();
    // Names that are blank after trimming are dropped, so there can be fewer items than
    // m_schoolCount.
    for (int i = 0; i < m_schoolCount; ++i) {
        std::string name = Trim(glbKemXml->GetSchuleName(i));
        if (!name.empty()) m_state.choiceItems.push_back({name, kSchoolImage});
    }
    SortItems(m_state.choiceItems);
    // -1 means there is nothing to select, which happens when every name was blank.
    m_state.choiceSelected = m_state.choiceItems.empty() ? -1 : 0;
}

MainController::ChoiceStep MainController::ClassStep() {
    // The services hold the name that OpenSchool stored there.
    const std::string name = GetSchoolName();
    m_classCount = 0;
    for (;;) {
        // The school is loaded again on each pass, so changes made by the configuration program
        // are read.
        if (!OpenSchool(name)) {
            m_autoOpenSchool = false;
            return ChoiceStep::School;
        }
        m_classCount = glbKemXml->GetKlasseCount();
        if (m_classCount > 0) break;
        if (!ConfigQuestion(kNoClassQuestion)) {
            // Back to the list of schools, even when there is only one:
            // opening it again would only ask the same question again.
            m_autoOpenSchool = false;
            return ChoiceStep::School;
        }
        m_view.SetInputEnabled(false);
        m_services.StartConfigProgram();
        m_view.SetInputEnabled(true);
        // The schools are rescanned before the school is loaded again on the next pass.
        glbKemXml->ScanSchulen();
    }
    // Auto-open needs at most one school, exactly one class and the cycle's flag. With two or more
    // schools the class list is always shown.
    if (m_schoolCount <= 1 && m_classCount == 1 && m_autoOpenClass) {
        m_autoOpenClass = false;
        if (OpenClass(glbKemXml->GetKlasseName(0))) {
            if (ShowClassFace()) return ChoiceStep::Stop;
            return AfterFailedStart();
        }
    }
    ShowClassList();
    return ChoiceStep::Stop;
}

void MainController::ShowClassList() {
    SetStatusText(kChooseClassStatus);
    m_state.choiceHeader = kChooseClassHeader;
    m_state.choiceKind = ChoiceKind::Classes;
    m_state.choiceItems.clear();
    for (int i = 0; i < m_classCount; ++i) {
        std::string name = Trim(glbKemXml->GetKlasseName(i));
        if (!name.empty()) m_state.choiceItems.push_back({name, kClassImage});
    }
    SortItems(m_state.choiceItems);
    if (m_schoolCount >= 2) {
        // With two or more schools a parent item leads the list and the first class is
        // preselected: three classes give four items and selection 1.
        m_state.choiceItems.insert(m_state.choiceItems.begin(), {kParentItem, kParentImage});
        m_state.choiceSelected = m_state.choiceItems.size() > 1 ? 1 : 0;
    } else {
        m_state.choiceSelected = m_state.choiceItems.empty() ? -1 : 0;
    }
}

void MainController::SchoolChosen(int index) {
    // An index outside the items is ignored, and nothing is applied.
    if (index < 0 || index >= static_cast<int>(m_state.choiceItems.size())) return;
    // The Apply below runs after RunChoice's own Apply, and also runs when the school failed to
    // load.
    if (OpenSchool(m_state.choiceItems[index].text)) RunChoice(ChoiceStep::Class);
    Apply();
}

void MainController::ClassChosen(int index) {
    if (index < 0 || index >= static_cast<int>(m_state.choiceItems.size())) return;
    const ChoiceItem item = m_state.choiceItems[index];
    // The parent item, or a school item left over from a school list, goes back to the school
    // step.
    if (item.image == kParentImage || item.image == kSchoolImage) {
        RunChoice(ChoiceStep::School);
        return;
    }
    // A class that does not load goes back to the class step, which shows the class list again.
    if (!OpenClass(item.text)) {
        RunChoice(ChoiceStep::Class);
        return;
    }
    if (ShowClassFace()) {
        Apply();
        return;
    }
    RunChoice(AfterFailedStart());
}

MainController::ChoiceStep MainController::AfterFailedStart() {
    // Back to the choice. With one school the class list follows at once
    // and no class is opened on its own again: a start that keeps failing
    // would otherwise repeat its error box for ever.
    m_sessionOpen = false;
    ShowChoiceMenus();
    // Stays off until the next RestartChoice calls BeginChoiceCycle.
    m_autoOpenClass = false;
    return m_schoolCount <= 1 ? ChoiceStep::Class : ChoiceStep::School;
}

bool MainController::OpenSchool(const std::string& name) {
    // The name is stored before loading, so GetSchoolName reports it even when loading fails.
    m_services.SetSchoolName(name);
    if (glbKemXml->GetSchule(name)) {
        m_state.caption = m_baseCaption + " - " + name;
        Apply();
        return true;
    }
    m_state.caption = m_baseCaption;
    Apply();
    ErrorBox(kSchoolNotLoadedBegin + name + kChoiceNotLoadedEnd);
    return false;
}

bool MainController::OpenClass(const std::string& name) {
    // As with the school, the name is stored even when the class does not load.
    m_services.SetClassName(name);
    if (glbKemXml->SelectKlasse(name)) return true;
    ErrorBox(kClassNotLoadedBegin + name + kChoiceNotLoadedEnd);
    return false;
}

bool MainController::ShowClassFace() {
    m_state.face = MainFace::Class;
    return StartClass();
}

bool MainController::StartClass() {
    // A failed start leaves only the face value set by ShowClassFace. The caller then goes back to
    // the choice.
    if (!StartSession()) return false;
    ShowClassMenus();
    m_sessionOpen = true;
    // With more than one school or class, the back button returns to the choice. With a single one
    // there is nothing to return to, so the button quits.
    if (m_schoolCount > 1 || m_classCount > 1) {
        m_state.backCaption = kBackReturn;
        m_state.backAction = BackAction::BackToChoice;
        m_state.barBackCaption = kBarRestore;
        m_state.formBackCaption = kBackReturn;
    } else {
        m_state.backCaption = kBackQuit;
        m_state.backAction = BackAction::Close;
        m_state.barBackCaption = kBackQuit;
        m_state.formBackCaption = kBackQuit;
    }
    m_state.minimumHeight = kMinimumHeight;
    m_state.minimumWidth = kMinimumWidth;
    ShowFullWindow();
    return true;
}

void MainController::BackClick() {
    if (m_state.backAction == BackAction::Close) {
        m_view.CloseWindow();
        return;
    }
    BackToChoice();
}

void MainController::BackToChoice() {
    // A session that does not end leaves the class face as it is.
    if (!EndSession()) return;
    ShowChoiceMenus();
    // Returns to the class step, not the school step, and leaves the auto-open flags as they are.
    RunChoice(ChoiceStep::Class);
}

void MainController::KonfigurationClick() {
    if (!EndSession()) return;
    m_view.SetInputEnabled(false);
    m_services.StartConfigProgram();
    m_view.SetInputEnabled(true);
    // The whole cycle restarts afterwards, auto-open included, since schools and classes may have
    // changed.
    RestartChoice();
}

void MainController::SetMenus(const std::vector<const char*>& names, bool visible) {
    for (const char* name : names) m_state.menuVisible[name] = visible;
}

void MainController::ShowChoiceMenus() {
    SetMenus(kClassOnlyMenus, false);
    // miCommSy is hidden on both faces.
    m_state.menuVisible["miCommSy"] = false;
    SetMenus(kChoiceOnlyMenus, true);
    m_state.face = MainFace::Choice;
    UpdateCaption();
    m_state.backCaption = kBackQuit;
    m_state.backAction = BackAction::Close;
    Apply();
}

void MainController::ShowClassMenus() {
    SetMenus(kChoiceOnlyMenus, false);
    m_state.menuVisible["miCommSy"] = false;
    SetMenus(kClassOnlyMenus, true);
    // Needs glbKemUserList. The tick mirrors the list's own setting.
    m_state.menuChecked["mmMitNamenAnmelden"] = glbKemUserList->GetAutoAskName();
    const int showNames = ReadSettingInt(settings::SchowNames);
    m_state.menuChecked["mmShortName"] = showNames == 1;
    m_state.menuChecked["mmSureName"] = showNames == 2;
    // Any stored value other than 1 or 2 ticks the full name: 5 ticks mmFullName.
    m_state.menuChecked["mmFullName"] = showNames != 1 && showNames != 2;
    const bool small = ReadSettingBool(settings::SmallUserIcons);
    m_state.menuChecked["mmKleineSymbole"] = small;
    m_state.iconSize = small ? kSmallIconSize : kLargeIconSize;
    m_state.face = MainFace::Class;
    UpdateCaption();
    Apply();
}

void MainController::ShowFullWindow() {
    // A width in the saved bounds means the bar face is showing. The bar's place, button size and
    // direction are stored before the full bounds come back, and emptying the bounds marks the bar
    // as left.
    if (m_savedBounds.width > 0) {
        const WindowRect bar = m_view.WindowBounds();
        WriteSettingInt(settings::KvModePosX, bar.left);
        WriteSettingInt(settings::KvModePosY, bar.top);
        WriteSettingInt(settings::KvModeSize, m_barButtonSize);
        WriteSettingInt(settings::KvModeDirection, m_barVertical ? 1 : 0);
        m_view.SetWindowBounds(m_savedBounds);
        m_savedBounds = {};
    }
    m_state.face = MainFace::Class;
    m_state.tabIndex = 0;
    SetStatusText(kLockStatus);
    RefreshUserList();
}

void MainController::EnterBarFace(const std::string& backCaption) {
    m_state.face = MainFace::Bar;
    m_state.barBackCaption = backCaption;
    m_state.tabIndex = 0;
    SetStatusText(kLockStatus);
    RefreshUserList();
}

void MainController::UpdateCaption() {
    std::string text = glbKvMode ? kKvCaption : (m_examMode ? kExamCaption : kProgramTitle);
    text += " - " + glbDataDir;
    if (m_services.IsAdvertising()) {
        // With 5 logged on among 21 rows the caption ends in "5 von 20". The row count is reduced
        // by one and never goes below 0.
        int loggedOn = 0;
        int rows = 0;
        if (CKemUserList* list = glbKemUserList) {
            // Both counts are read under one lock, so they belong to the same moment.
            list->Lock();
            loggedOn = list->CountLoggedOn();
            rows = list->Count();
            list->Unlock();
        }
        text += "  " + std::to_string(loggedOn) + " von " + std::to_string(rows > 0 ? rows - 1 : 0);
    }
    m_state.caption = text;
}

void MainController::UpdateListHeader() {
    constexpr int kFilesTab = 2;
    // On the files tab with file action 0 the list has no header.
    if (m_state.tabIndex == kFilesTab && m_state.fileActionIndex == 0) {
        m_state.listHeader.clear();
        return;
    }
    const std::string className = GetClassName();
    // With fewer than two schools only the class name shows. Otherwise it is "school - class".
    const std::string title = m_schoolCount < 2 ? className : GetSchoolName() + " - " + className;
    // The title is HTML-escaped before it goes into the markup. Exam mode colours it red.
    m_state.listHeader = std::string("<FONT ") + (m_examMode ? "color=\"red\" " : "") +
                         "SIZE=\"+2\"><CENTER><b>" + EscapeHtml(title) + "</b></CENTER></FONT>";
}

void MainController::SetStatusText(const std::string& text) { m_state.statusText = StatusLine(text); }

// Compares against the padded form, because SetStatusText stores the text with its leading spaces.
bool MainController::ShowsStatusText(const std::string& text) const { return m_state.statusText == StatusLine(text); }

void MainController::RefreshUserList() {
    // Only the class and bar faces show the list; a notice that arrives
    // after the session ended must not replace the choice face's caption.
    if (m_state.face == MainFace::Choice) return;
    UpdateCaption();
    UpdateListHeader();
    m_view.RefreshRows();
    Apply();
}

void MainController::SetExamMode(bool on) {
    m_examMode = on;
    UpdateCaption();
    UpdateListHeader();
    Apply();
}

void MainController::SetTabMenus(int tab) {
    constexpr int kFilesTab = 2;
    // Without a school file, the tab's menus are left as they are.
    if (glbKemXml == nullptr) return;
    m_state.menuVisible["miTfK"] = glbKemXml->GetUseTfK();
    if (tab == kFilesTab) {
        m_state.menuVisible["miWebWeaver"] = glbKemXml->GetUseWebWeaver();
    } else {
        m_state.menuVisible["miWebWeaver"] = false;
        // mmAuswaehlen is only ever hidden here. On the files tab it keeps whatever state it had.
        m_state.menuVisible["mmAuswaehlen"] = false;
    }
}

void MainController::SetTabIndex(int index) {
    m_state.tabIndex = index;
    UpdateListHeader();
    Apply();
}

void MainController::SetFileActionIndex(int index) {
    m_state.fileActionIndex = index;
    UpdateListHeader();
    Apply();
}

std::string MainController::GetSessionRoom() const {
    return ReadSettingTextOr(settings::Raum, glbRoomName);
}

std::string MainController::GetSchoolName() { return m_services.GetSchoolName(); }

std::string MainController::GetClassName() { return m_services.GetClassName(); }

// Hands the whole of m_state to the view, which draws from it.
void MainController::Apply() { m_view.ApplyState(m_state); }

void MainController::SetMenuChecked(const std::string& name, bool checked) {
    m_state.menuChecked[name] = checked;
    Apply();
}

void MainController::SetMenuVisible(const std::string& name, bool visible) {
    m_state.menuVisible[name] = visible;
    Apply();
}

bool MainController::IsMenuChecked(const std::string& name) const {
    const auto found = m_state.menuChecked.find(name);
    // A name that was never set counts as unticked.
    return found != m_state.menuChecked.end() && found->second;
}

void MainController::SetIconSize(int size) {
    m_state.iconSize = size;
    Apply();
}
