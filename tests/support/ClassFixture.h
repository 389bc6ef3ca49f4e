#pragma once
// A class on a running loopback server: glbKemUserList with row 0, and
// simulated students linked to their entries as a log-on would link them
// (without the log-on's handlers, so that commands can be tested alone).
// The test thread is the main thread.

#include "classroom/KemUserList.h"
#include "tests/support/ServerFixture.h"
#include "tests/support/SimulatedStudent.h"

#include <memory>
#include <string>
#include <vector>

class ClassFixture {
public:
    ClassFixture();
    ~ClassFixture();
    ClassFixture(const ClassFixture&) = delete;
    ClassFixture& operator=(const ClassFixture&) = delete;

    // A new entry in the list, not connected.
    CKemUser* AddEntry(const std::string& name, const std::string& vorname, const std::string& pc);
    // A student connected and linked to a new, logged-on entry; null when
    // the connection failed.
    CKemUser* AddStudent(const std::string& name, const std::string& vorname, const std::string& pc);
    // A student who logs on through the server's Identify handler (which
    // the test puts in the table, LinkStudentHandler say), so that his entry
    // is found or made as a log-on finds or makes it (a room computer's row
    // takes his names); then the list's change is noticed, as after a
    // log-on. Returns his entry once it is logged on with this connection;
    // null when that did not happen in time.
    CKemUser* LogOnStudent(const std::string& name, const std::string& vorname, const std::string& pc);
    SimulatedStudent& Student(size_t i) { return *m_students[i]; }
    size_t StudentCount() const { return m_students.size(); }

    ServerFixture& Server() { return m_server; }
    CKemUserList& List() { return *m_list; }
    CKemUser* RowZero() { return m_list->GetUser(0); }

private:
    ServerFixture m_server;
    CKemUserList* m_previousList;
    CKemUserList* m_list;
    std::vector<std::unique_ptr<SimulatedStudent>> m_students;
};
