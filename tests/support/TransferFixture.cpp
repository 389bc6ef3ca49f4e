/*
 * Sets up class 5a of one school, swaps the global student list for a fresh one, and starts a
 * server with the student handlers, to which AddStudent connects simulated students. The helpers
 * pump the server with PumpUntil until a condition holds: on the list, on a student's received
 * elements, or on the folders below root(). TearDown undoes SetUp in reverse order: the students
 * go first, then the server stops, and only then is the list freed and the old global list
 * restored.
 */
#include "tests/support/TransferFixture.h"

#include "classroom/KemCmdBuilders.h"
#include "classroom/TcpConn.h"
#include "schooldata/KemXml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

namespace fs = std::filesystem;

namespace orvtest {
namespace {

// Answers in order with the connection's other elements: once its Pong is
// back, everything the student sent before has been handled.
void PongBack(TTcpConn* conn, TKemCmd*, TKemCmdList*) { conn->SendText(BuildPongCmd(), 2000); }

}  // namespace

std::string RandomBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    // Each byte is the low 8 bits of one 32-bit draw.
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

void TransferFixture::SetUp() {
    SchoolFixture::SetUp();
    AddSchool("S", "Schule", {{"5a", {}, ""}});
    glbKemXml = new TKemXml;
    ASSERT_TRUE(glbKemXml->GetSchule("Schule"));
    ASSERT_TRUE(glbKemXml->SelectKlasse("5a"));
    previousList = glbKemUserList;
    list = NewStudentList();
    glbKemUserList = list;
    server = std::make_unique<ServerFixture>();
    server->UseStudentHandlers();
    server->Table().AddHandler("Ping", PongBack);
    ASSERT_TRUE(server->Start());
}

void TransferFixture::TearDown() {
    students.clear();
    if (server) server->Stop();
    server.reset();
    // The server changes list (WaitLoggedOn watches it), so list is freed only after the server is
    // gone.
    delete list;
    glbKemUserList = previousList;
    SchoolFixture::TearDown();
}

SimulatedStudent& TransferFixture::AddStudent(const std::string& name, const std::string& vorname,
                                              const std::string& pc) {
    StudentIdentity identity;
    identity.name = name;
    identity.vorname = vorname;
    identity.pc = pc;
    auto student = std::make_unique<SimulatedStudent>(identity);
    // The home folder exists before the student is told of it and connects.
    root().MakeFolder("pc/" + pc);
    student->SetHomeDir(Home(pc));
    EXPECT_TRUE(student->Connect(server->Port()));
    students.push_back(std::move(student));
    // The reference stays valid when more students are added, because the vector moves only the
    // pointers.
    return *students.back();
}

void TransferFixture::WaitLoggedOn(int count) {
    ASSERT_TRUE(server->PumpUntil([&] { return list->CountLoggedOn() == count; }));
}

CKemUser* TransferFixture::Entry(const std::string& pc) {
    CAutoCritSec guard(&list->LockSection());
    return list->FindByComputer(pc);
}

bool TransferFixture::WaitEnded(const std::vector<std::string>& pcs) {
    return server->PumpUntil([&] {
        // Every pc must already have an entry, since Entry's result is used without a check.
        for (const std::string& pc : pcs)
            if (!Entry(pc)->IsTransferEnded()) return false;
        return true;
    });
}

void TransferFixture::Barrier(SimulatedStudent& student) {
    // Counted before sending, so only a Pong that answers this Ping ends the wait.
    const size_t pongs = student.Count("Pong");
    ASSERT_TRUE(student.Send("Ping", {{"pingtime", "30"}}));
    ASSERT_TRUE(server->PumpUntil([&] { return student.Count("Pong") > pongs; }));
}

std::string TransferFixture::Collect() const { return glbKemXml->GetEinsammelnDir(); }

std::vector<std::string> TransferFixture::FindNamed(const std::vector<std::string>& names) const {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root().path())) {
        const std::string name = entry.path().filename().string();
        // A name matches either exactly or as n followed by "_(", for example "a.txt_(x)" for
        // "a.txt".
        for (const std::string& n : names)
            if (name == n || name.rfind(n + "_(", 0) == 0) found.push_back(entry.path().string());
    }
    return found;
}

std::vector<std::string> TransferFixture::CollectedNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Collect())) names.push_back(entry.path().filename().string());
    // Sorted, because directory order is unspecified.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace orvtest
