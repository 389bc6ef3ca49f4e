/*
 * Builds a fixture with one school and one class, a global student list with an "Alle" row plus a
 * computer row and a member row per student, and its own classroom site in place of the current
 * one. Open must succeed before LoggedOnRows and LogonLine mean anything. Close frees the list,
 * restores the earlier site only when Open got that far, and tears the fixture down. All names
 * come from the student's index through Identity, so the list, the clients and the expected log
 * lines agree.
 */
#include "tests/support/StormClass.h"

#include "classroom/KemCmdHandler.h"
#include "classroom/KemUserList.h"
#include "classroom/SrvCmdHandler.h"
#include "schooldata/ConfigFiles.h"
#include "schooldata/KemXml.h"

#include <cstdio>

namespace {

// The index counts from 0 but the number from 1, two digits at least: Numbered("PC", 0) gives
// "PC01", Numbered("PC", 99) gives "PC100".
std::string Numbered(const char* prefix, int i) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%02d", prefix, i + 1);
    return text;
}

}  // namespace

bool StormClass::Open() {
    SetUp();
    AddSchool("S", "Schule", {{"K", {}, ""}});
    WriteSettings("");
    WriteSystemConfig("");
    if (!LoadConfigs()) return false;
    glbKemXml = new TKemXml;
    // A failure here returns false with m_open still false, so Close leaves the site alone.
    if (!glbKemXml->GetSchule("Schule") || !glbKemXml->SelectKlasse("K")) return false;
    glbKemXml->SetClassAutoAskName(false);
    // The site returned here is kept so that Close can put it back.
    m_previousSite = SetClassroomSite(&m_site);
    InitCommandHandler();
    MakeList();
    m_open = true;
    return true;
}

void StormClass::Close() {
    delete glbKemUserList;
    glbKemUserList = nullptr;
    if (m_open) SetClassroomSite(m_previousSite);
    m_open = false;
    TearDown();
}

void StormClass::MakeList() {
    delete glbKemUserList;
    auto* list = new CKemUserList;
    auto* all = new CKemUser("Alle", "", "", "Computer");
    all->IsAll = true;
    all->State = kUserLoggedOn;
    list->Add(all);
    // Each student gets two rows: a computer row found by pc, and a member row found by name and
    // first name.
    for (int i = 0; i < m_students; ++i) {
        const StudentIdentity id = Identity(i);
        list->AddKnownComputer(id.pc);
        list->AddOrUpdate("", "", "", id.pc);
        list->AddKnownName(id.name, id.vorname);
        list->AddOrUpdate(id.name, id.vorname, "", "");
    }
    list->Sort();
    glbKemUserList = list;
}

void StormClass::RegisterHandlers(TKemCmdHandler& table) {
    for (const char* name : {"Ping", "Pong", "ErrorMsg", "InfoMsg", "BlockStatus", "Identify", "ClearDataPartition"})
        table.AddHandler(name, glbKemCmdHandler().FindHandler(name));
}

StudentIdentity StormClass::Identity(int i) const {
    StudentIdentity id;
    id.pc = Numbered("PC", i);
    id.name = Numbered("Name", i);
    id.vorname = Numbered("Vorname", i);
    return id;
}

std::vector<StudentIdentity> StormClass::Identities() const {
    std::vector<StudentIdentity> ids;
    for (int i = 0; i < m_students; ++i) ids.push_back(Identity(i));
    return ids;
}

int StormClass::LoggedOnRows() const {
    if (glbKemUserList == nullptr) return 0;
    // Rows are read under the list's own lock; a row counts only when its State is kUserLoggedOn.
    CAutoCritSec guard(&glbKemUserList->LockSection());
    int rows = 0;
    for (int i = 0; i < m_students; ++i) {
        const CKemUser* row = glbKemUserList->FindByComputer(Identity(i).pc);
        if (row != nullptr && row->State == kUserLoggedOn) ++rows;
    }
    return rows;
}

std::string StormClass::LogonLine(int i) const {
    const StudentIdentity id = Identity(i);
    // The compact mode knows computers only.
    if (m_site.kv.load()) return "Identify: <PC \"" + id.pc + "\"> accepted";
    return "Anmeldung von " + id.vorname + " " + id.name + " erfolgreich.";
}
