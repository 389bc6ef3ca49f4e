// Taking logged-on students into the class list of the school file and
// taking members out of it.
#include "console/mainwindow/MainCommands.h"

#include "base/CritSec.h"
#include "base/Logger.h"
#include "classroom/KemUserList.h"
#include "console/mainwindow/MainCommandTexts.h"
#include "schooldata/KemXml.h"
#include "schooldata/MessageBoxes.h"
#include "schooldata/TextHelpers.h"

#include <exception>

namespace {

// Holds the list's lock for a scope; the boxes and sends that a command
// owes are made after it ends.
class ListLock {
public:
    explicit ListLock(CKemUserList& list) : m_list(list) { m_list.Lock(); }
    ~ListLock() { m_list.Unlock(); }
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;

private:
    CKemUserList& m_list;
};

bool HasAName(const CKemUser& user) { return !user.Name.empty() || !user.Vorname.empty(); }

void ShowErrors(const std::vector<std::string>& errors) {
    for (const std::string& text : errors) ErrorBox(text);
}

}  // namespace

std::string MainCommands::AddUserLocked(CKemUserList& list, CKemUser* user) {
    if (!user || !user->Accepted || !HasAName(*user)) return "";
    TKemXml* xml = glbKemXml;
    const std::string login = MakeLogin(user->Vorname, user->Name);
    IXMLMemberType member = xml ? xml->FindMember(login) : IXMLMemberType();
    if (!member) {
        if (xml) member = xml->FindOrAddMember(login);
        if (!member) return kMemberNotCreatedBegin + user->GetFirstNameName() + kMemberNotCreatedEnd;
        // The row's own surname: its display name would stand in for a
        // missing one with the computer's name.
        member.SetName(NormalizeName(user->Name));
        member.SetVorname(NormalizeName(user->Vorname));
        member.SetInfo("");
    }
    user->Accepted = false;
    list.AddKnownName(user->Name, user->Vorname);
    if (xml) xml->Save();
    return "";
}

void MainCommands::AddUserToClass(CKemUser* user) {
    CKemUserList* list = List();
    std::vector<std::string> errors;
    if (list && user) {
        CKemUserRef keep = CKemUserRef::Share(user);
        ListLock lock(*list);
        try {
            const std::string error = AddUserLocked(*list, user);
            if (!error.empty()) errors.push_back(error);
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
    std::vector<std::string> errors;
    {
        ListLock lock(*list);
        for (int i = 1; i < list->Count(); ++i) {
            try {
                const std::string error = AddUserLocked(*list, list->GetUser(i));
                if (!error.empty()) errors.push_back(error);
            } catch (const std::exception& error) {
                LogError("AddAllToClass: %s", error.what());
            }
        }
    }
    ShowErrors(errors);
    m_host.RefreshUserList();
}

bool MainCommands::RemoveMemberLocked(CKemUserList& list, CKemUser* user) {
    TKemXml* xml = glbKemXml;
    if (!xml) return false;
    xml->DeleteMember(MakeLogin(user->Vorname, user->Name));
    xml->Save();
    user->Accepted = true;
    list.RemoveKnownName(user->Name, user->Vorname);
    return true;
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
        CKemUserRef keep = CKemUserRef::Share(user);
        std::vector<CKemUser*> rows;
        try {
            ListLock lock(*list);
            TKemXml* xml = glbKemXml;
            if (xml && !user->Accepted && HasAName(*user)) {
                xml->DeleteMember(MakeLogin(user->Vorname, user->Name));
                xml->Save();
                user->Accepted = true;
                if (!user->ComputerOnly) {
                    list->RemoveKnownName(user->Name, user->Vorname);
                    if (user->State != kUserLoggedOn) rows.push_back(user);
                }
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
    // References, so that the rows outlive a log-off until they are deleted.
    std::vector<CKemUserRef> keep;
    std::vector<CKemUser*> rows;
    try {
        ListLock lock(*list);
        for (int i = 1; i < list->Count(); ++i) {
            CKemUser* user = list->GetUser(i);
            if (!user || user->Accepted) continue;
            if (user->Name.empty() || user->Vorname.empty()) continue;
            if (!RemoveMemberLocked(*list, user)) continue;
            if (user->ComputerOnly || user->State == kUserLoggedOn) continue;
            keep.push_back(CKemUserRef::Share(user));
            rows.push_back(user);
        }
    } catch (const std::exception& error) {
        LogError("RemoveAllFromClass: %s", error.what());
    }
    DeleteRows(*list, rows);
    m_host.RefreshUserList();
}
