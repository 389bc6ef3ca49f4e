// The students page: the students of one class, and adding, renaming and
// deleting a student. A student is known by his login, which a rename
// keeps, so the console still finds him.

#include "configeditor/mainwindow/ConfigController.h"

#include "base/StringFunctions.h"
#include "configeditor/mainwindow/ConfigTexts.h"
#include "schooldata/KemXml.h"
#include "schooldata/MessageBoxes.h"
#include "schooldata/TextHelpers.h"

namespace {

constexpr TConfigPage kPage = TConfigPage::Students;
constexpr TConfigField kName = TConfigField::StudentName;
constexpr TConfigField kVorname = TConfigField::StudentVorname;
constexpr TConfigField kMemo = TConfigField::StudentMemo;

std::string StudentMessage(const std::string& display, const char* end) { return kStudentBegin + display + end; }

}  // namespace

// Clears the names and the list first, so a class that cannot be found or selected leaves no
// earlier class's students behind. It then falls back to the classes page.
void TConfigController::OpenStudentsPage() {
    FNames.clear();
    ClearEntries(kPage);
    // Looks up the class by FClassName, with m_classIndex as the remembered position. A result
    // below zero counts as not found.
    const int index = ClassIndexOf({FClassName, FClassName, m_classIndex});
    if (index < 0 || !glbKemXml->SelectKlasseAt(index)) {
        OpenClassesPage();
        return;
    }
    // Stores the position found, so later lookups start from where the class is now.
    m_classIndex = index;
    ShowPage(kPage);
    // The header is rich text, so both names are normalised and then escaped before they go
    // between the header's tags.
    m_state.studentsHeader = kStudentsHeaderBegin + EscapeHtml(NormalizeName(FSchoolName)) +
                             kHeaderSchoolClassSeparator + EscapeHtml(NormalizeName(FClassName)) + kHeaderEnd;
    FillStudentList();
}

void TConfigController::FillStudentList() {
    // Taken before the list is rebuilt, so the selection can be restored after a refill.
    const TNameEntry remembered = CurrentEntry(kPage);
    std::vector<TNameEntry> entries;
    const int count = glbKemXml->GetMemberCount();
    for (int i = 0; i < count; ++i) {
        IXMLMemberType member = glbKemXml->GetMember(i);
        // Each entry holds the normalised display "Name, Vorname" (for example "Meier, Anna"), the
        // login as its key, and the member's position. Selecting by key therefore follows the
        // login, not the shown name.
        entries.push_back({NormalizeName(member.GetName() + ", " + member.GetVorname()), member.GetLogin(), i});
    }
    SetEntries(kPage, std::move(entries), remembered);
    ShowSelectedStudent();
    Apply();
}

std::string TConfigController::SelectedStudentName() {
    const TNameEntry* entry = SelectedEntry(kPage);
    return entry ? entry->display : std::string();
}

std::string TConfigController::SelectedStudentLogin() {
    const TNameEntry* entry = SelectedEntry(kPage);
    return entry ? entry->key : std::string();
}

// Finds a member's current position by comparing logins through PositionOfEntry. Callers treat a
// negative result as a student who is no longer there.
int TConfigController::StudentIndexOf(const TNameEntry& entry) {
    return PositionOfEntry(entry, glbKemXml->GetMemberCount(),
                           [](int i) { return glbKemXml->GetMember(i).GetLogin(); });
}

void TConfigController::ShowSelectedStudent() {
    const TNameEntry* entry = SelectedEntry(kPage);
    const int index = entry ? StudentIndexOf(*entry) : -1;
    IXMLMemberType member = index >= 0 ? glbKemXml->GetMember(index) : IXMLMemberType();
    SetField(kName, member ? NormalizeName(member.GetName()) : std::string());
    SetField(kVorname, member ? NormalizeName(member.GetVorname()) : std::string());
    SetField(kMemo, member ? member.GetInfo() : std::string());
    SetEdited(kPage, false);
}

// Stores the normalised edits into the member and saves the whole file. The edited flag is cleared
// only after a successful save, so a failed save keeps the edits on screen.
bool TConfigController::WriteStudent(IXMLMemberType& member) {
    member.SetName(NormalizeName(Field(kName)));
    member.SetVorname(NormalizeName(Field(kVorname)));
    member.SetInfo(Field(kMemo));
    if (!glbKemXml->Save())
        return false;
    SetEdited(kPage, false);
    return true;
}

// Built from the raw fields, not normalised. A name typed with stray blanks therefore differs from
// the stored display and goes through the login check on save.
std::string TConfigController::EditedStudentDisplay() const { return Field(kName) + ", " + Field(kVorname); }

void TConfigController::btnSchuelerNewClick() {
    if (!ValidateName(kName, kNeedStudentName) || !ValidateName(kVorname, kNeedStudentVorname))
        return;
    const std::string display = EditedStudentDisplay();
    // The file must be reopened before the login lookup, so the lookup sees the current members.
    // If reopening fails, the student is reported as not created.
    if (!ReopenForChange()) {
        WriteFailed(StudentMessage(display, kCouldNotCreateEnd));
        return;
    }
    // An existing member with this login refuses the add, so FindOrAddMember below only ever
    // creates a new member.
    const std::string login = MakeLogin(Field(kVorname), Field(kName));
    if (glbKemXml->FindMember(login)) {
        Refuse(StudentMessage(display, kExistsEnd), kName);
        return;
    }
    IXMLMemberType member = glbKemXml->FindOrAddMember(login);
    if (!member) {
        Apply();
        ErrorBox(StudentMessage(display, kCouldNotCreateEnd));
        return;
    }
    if (!WriteStudent(member)) {
        WriteFailed(StudentMessage(display, kCouldNotCreateEnd));
        return;
    }
    FillStudentList();
    SelectAndShow(kPage, login);
}

void TConfigController::btnSchuelerSaveClick() {
    if (!ValidateName(kName, kNeedStudentName) || !ValidateName(kVorname, kNeedStudentVorname))
        return;
    const TNameEntry* entry = SelectedEntry(kPage);
    const TNameEntry old = entry ? *entry : TNameEntry();
    const std::string oldDisplay = old.display;
    // The old login is kept through a rename. Only the name, first name and memo are written, so
    // the console still finds the student.
    const std::string login = old.key;
    const std::string newDisplay = EditedStudentDisplay();
    if (!ReopenForChange()) {
        WriteFailed(StudentMessage(oldDisplay, kCouldNotChangeEnd));
        return;
    }
    if (newDisplay != oldDisplay) {
        // The name another student's login stands for is taken; the
        // student's own (a renamed student given his first name back) is not.
        const std::string newLogin = MakeLogin(Field(kVorname), Field(kName));
        if (newLogin != login && glbKemXml->FindMember(newLogin)) {
            Refuse(StudentMessage(newDisplay, kExistsEnd), kName);
            return;
        }
    }
    // The position is looked up again after reopening, because the member's position in the file
    // may have changed.
    const int index = entry ? StudentIndexOf(old) : -1;
    IXMLMemberType member = index >= 0 ? glbKemXml->GetMember(index) : IXMLMemberType();
    if (!member) {
        Refuse(StudentMessage(oldDisplay, kCouldNotChangeEnd), kName);
        return;
    }
    if (!WriteStudent(member)) {
        WriteFailed(StudentMessage(oldDisplay, kCouldNotChangeEnd));
        return;
    }
    FillStudentList();
    // The index is passed along with the login, so the student just saved stays selected even
    // where another student has the same login.
    SelectAndShow(kPage, login, index);
}

void TConfigController::btnSchuelerDeleteClick() {
    const TNameEntry* entry = SelectedEntry(kPage);
    if (!entry)
        return;
    const TNameEntry student = *entry;
    Apply();
    if (!ConfirmDeleteBox(kStudentDeleteBegin + student.display + kDeleteQuestionEnd))
        return;
    if (!ReopenForChange()) {
        WriteFailed(StudentMessage(student.display, kCouldNotDeleteEnd));
        return;
    }
    // Only the student chosen, also where another has the same login.
    const int index = StudentIndexOf(student);
    // A negative index means the student is gone already. Nothing is deleted, and the refill below
    // shows the list as it now is.
    if (index >= 0 && !glbKemXml->DeleteMemberAt(index)) {
        WriteFailed(StudentMessage(student.display, kCouldNotDeleteEnd));
        return;
    }
    FillStudentList();
}

void TConfigController::btnSchuelerCancelClick() {
    // Discards the edits by reloading the fields from the stored member.
    ShowSelectedStudent();
    Apply();
}

void TConfigController::btnSchuelerBackClick() { OpenClassesPage(); }
