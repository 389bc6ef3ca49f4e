#pragma once
// A class of many room computers whose students all log on at once: the
// school, the student list (row 0, one room computer and one member per
// student) and the log-on handlers, for the log-on storm's test and its
// benchmark. Open and Close bracket one use; nothing else may run a class
// meanwhile.

#include "classroom/ClassroomSite.h"
#include "tests/support/SchoolFixture.h"
#include "tests/support/SimulatedStudent.h"

#include <atomic>
#include <string>
#include <vector>

class TKemCmdHandler;

class StormClass : public orvtest::SchoolFixture {
public:
    explicit StormClass(int students) : m_students(students) {}

    // School, site, handlers; false when the set-up failed.
    bool Open();
    void Close();
    // A fresh student list (the previous one is freed).
    void MakeList();
    // The log-on handlers into table.
    static void RegisterHandlers(TKemCmdHandler& table);

    int Students() const { return m_students; }
    // "PC01".., with the member "Name01"/"Vorname01"...
    StudentIdentity Identity(int i) const;
    std::vector<StudentIdentity> Identities() const;
    // Rows of the room computers that are logged on.
    int LoggedOnRows() const;
    // The line that the console logs when student i has logged on, in the
    // mode set now.
    std::string LogonLine(int i) const;
    // The console's compact mode, which knows computers only.
    void SetKvMode(bool on) { m_site.kv = on; }

    using orvtest::SchoolFixture::boxes;
    void TestBody() override {}

private:
    class Site : public IClassroomSite {
    public:
        std::string LocalComputerName() override { return "TEACHER"; }
        bool IsKvMode() override { return kv.load(); }
        bool GetRoomSelection() override { return false; }
        std::string GetComputerMac(const std::string&) override { return {}; }
        void SetComputerMac(const std::string&, const std::string&) override {}
        std::atomic<bool> kv{false};
    };

    int m_students;
    Site m_site;
    IClassroomSite* m_previousSite = nullptr;
    bool m_open = false;
};
