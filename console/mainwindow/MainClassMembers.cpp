// Taking logged-on students into the class list of the school file and
// taking members out of it.
//
// The rows are read under the list's lock and the school file is changed
// after it is left: the school file has a lock of its own, earlier in the
// lock order than the list's (base/LockDiscipline.h), and a save waits for
// the disk. What the change means for the rows is then set under the list's
// lock again.
#include "console/mainwindow/MainCommands.h"

#include "base/CritSec.h"
#include "base/Logger.h"
#include "classroom/KemUserList.h"
#include "console/mainwindow/MainCommandTexts.h"
#include "schooldata/KemXml.h"
#include "schooldata/MessageBoxes.h"
#include "schooldata/TextHelpers.h"

#include <exception>
#include <optional>

namespace {

bool HasAName(const CKemUser& user) { return !user.Name.empty() || !user.Vorname.empty(); }

void ShowErrors(const std::vector<std::string>& errors) {
    for (const std::string& text : errors) ErrorBox(text);
}

// A row's names as they were under the list's lock, with a reference that
// keeps the row while the school file is changed.
struct RowNames {
    CKemUserRef user;
    std::string name;
    std::string vorname;
    std::string shown;  // GetFirstNameName
};

// Under the list's lock.
RowNames ReadRow(CKemUser* user) {
    return {CKemUserRef::Share(user), user->Name, user->Vorname, user->GetFirstNameName()};
}

// Under the list's lock: an admitted row with a name, which may be taken in.
std::optional<RowNames> AdmittedRow(CKemUser* user) {
    if (!user || !user->Accepted || !HasAName(*user)) return std::nullopt;
    return ReadRow(user);
}

// With no lock held: the member of the row in the school file, made when
// there is none, and the file saved; the text of the error box when it
// cannot be made, else "".
std::string MakeMember(const RowNames& row) {
    TKemXml* xml = glbKemXml;
    const std::string login = MakeLogin(row.vorname, row.name);
    IXMLMemberType member = xml ? xml->FindMember(login) : IXMLMemberType();
    if (!member) {
        if (xml) member = xml->FindOrAddMember(login);
        if (!member) return kMemberNotCreatedBegin + row.shown + kMemberNotCreatedEnd;
        // The row's own surname: its display name would stand in for a
        // missing one with the computer's name.
        member.SetName(NormalizeName(row.name));
        member.SetVorname(NormalizeName(row.vorname));
        member.SetInfo("");
    }
    if (xml) xml->Save();
    return "";
}

// Makes the member, then marks the row as one; the error box's text is
// added to errors instead when it cannot be made.
void TakeIntoClass(CKemUserList& list, const RowNames& row, std::vector<std::string>& errors) {
    const std::string error = MakeMember(row);
    if (!error.empty()) {
        errors.push_back(error);
        return;
    }
    CAutoCritSec guard(&list.LockSection());
    row.user->Accepted = false;
    list.AddKnownName(row.name, row.vorname);
}

// With no lock held: takes the row's member out of the school file and saves
// it; false when there is no school file.
bool DeleteMember(const RowNames& row) {
    TKemXml* xml = glbKemXml;
    if (!xml) return false;
    xml->DeleteMember(MakeLogin(row.vorname, row.name));
    xml->Save();
    return true;
}

// Under the list's lock: the row is no member any more. A row of a class
// member (not a room computer that took the names) that is not logged on
// goes to rows, to be deleted.
void MarkRemoved(const RowNames& row, std::vector<CKemUser*>& rows) {
    CKemUser* user = row.user.Get();
    user->Accepted = true;
    if (!user->ComputerOnly && user->State != kUserLoggedOn) rows.push_back(user);
}

}  // namespace

void MainCommands::AddUserToClass(CKemUser* user) {
    CKemUserList* list = List();
    std::vector<std::string> errors;
    if (list && user) {
        try {
            std::optional<RowNames> row;
            {
                CAutoCritSec guard(&list->LockSection());
                row = AdmittedRow(user);
            }
            if (row) TakeIntoClass(*list, *row, errors);
        } catch (const std::exception& error) {
            LogError("AddUserToClass: %s", error.what());
        }
    }
    ShowErrors(errors);
    m_host.RefreshUserList();
}

void MainCommands::AddAllToClass() {
    CKemUserList* list = List();
    if (!list || !ConfirmBox(kAddAllQuestion)) {
        m_host.RefreshUserList();
        return;
    }
    std::vector<RowNames> rows;
    {
        CAutoCritSec guard(&list->LockSection());
        for (int i = 1; i < list->Count(); ++i) {
            if (std::optional<RowNames> row = AdmittedRow(list->GetUser(i))) rows.push_back(std::move(*row));
        }
    }
    std::vector<std::string> errors;
    for (const RowNames& row : rows) {
        try {
            TakeIntoClass(*list, row, errors);
        } catch (const std::exception& error) {
            LogError("AddAllToClass: %s", error.what());
        }
    }
    ShowErrors(errors);
    m_host.RefreshUserList();
}

void MainCommands::DeleteRows(CKemUserList& list, const std::vector<CKemUser*>& rows) {
    for (CKemUser* row : rows) {
        // A student who logged on meanwhile keeps the row.
        if (row->State != kUserLoggedOn && row->Accepted) list.Delete(row, false);
    }
}

void MainCommands::RemoveUserFromClass(CKemUser* user) {
    CKemUserList* list = List();
    if (list && user) {
        std::optional<RowNames> member;
        std::vector<CKemUser*> rows;
        try {
            {
                CAutoCritSec guard(&list->LockSection());
                if (!user->Accepted && HasAName(*user)) member = ReadRow(user);
            }
            if (member && DeleteMember(*member)) {
                CAutoCritSec guard(&list->LockSection());
                if (!user->ComputerOnly) list->RemoveKnownName(member->name, member->vorname);
                MarkRemoved(*member, rows);
            }
        } catch (const std::exception& error) {
            LogError("RemoveUserFromClass: %s", error.what());
        }
        DeleteRows(*list, rows);
    }
    m_host.RefreshUserList();
}

void MainCommands::RemoveAllFromClass() {
    CKemUserList* list = List();
    if (!list || !ConfirmBox(kRemoveAllQuestion)) {
        m_host.RefreshUserList();
        return;
    }
    // The references keep the rows until they are deleted, also when their
    // students log off meanwhile.
    std::vector<RowNames> members;
    std::vector<CKemUser*> rows;
    try {
        {
            CAutoCritSec guard(&list->LockSection());
            for (int i = 1; i < list->Count(); ++i) {
                CKemUser* user = list->GetUser(i);
                if (!user || user->Accepted) continue;
                if (user->Name.empty() || user->Vorname.empty()) continue;
                members.push_back(ReadRow(user));
            }
        }
        for (const RowNames& member : members) {
            if (!DeleteMember(member)) continue;
            CAutoCritSec guard(&list->LockSection());
            list->RemoveKnownName(member.name, member.vorname);
            MarkRemoved(member, rows);
        }
    } catch (const std::exception& error) {
        LogError("RemoveAllFromClass: %s", error.what());
    }
    DeleteRows(*list, rows);
    m_host.RefreshUserList();
}
