#pragma once
// A class with a running student server for the transfer tests: the console
// side (student list, handlers, the class's folders) and simulated student
// PCs whose homes lie below the test's folder. Students log on without the
// log-on's questions; everything else is the console's own code.

#include "classroom/KemUserList.h"
#include "tests/support/SchoolFixture.h"
#include "tests/support/ServerFixture.h"
#include "tests/support/SimulatedStudent.h"

#include <memory>
#include <string>
#include <vector>

namespace orvtest {

inline constexpr const char* kExchangeFolder = "KEM-Dateiaustausch";

// Bytes that do not compress, the same for the same seed.
std::string RandomBytes(size_t size, unsigned seed);

class TransferFixture : public SchoolFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A student PC whose home is <root>/pc/<pc>. Names as they travel.
    SimulatedStudent& AddStudent(const std::string& name, const std::string& vorname, const std::string& pc);
    void WaitLoggedOn(int count);
    std::string Home(const std::string& pc) const { return root().Path("pc/" + pc); }
    CKemUser* Entry(const std::string& pc);
    bool WaitEnded(const std::vector<std::string>& pcs);
    // Pumps until the student's Pong shows that the console has handled
    // everything the student sent before.
    void Barrier(SimulatedStudent& student);
    std::string Collect() const;
    // Every file below root() whose name is one of names (or starts with
    // it and an owner tag).
    std::vector<std::string> FindNamed(const std::vector<std::string>& names) const;
    // The names in the collect folder, sorted (hidden partial files too).
    std::vector<std::string> CollectedNames() const;

    CKemUserList* previousList = nullptr;
    CKemUserList* list = nullptr;
    std::unique_ptr<ServerFixture> server;
    std::vector<std::unique_ptr<SimulatedStudent>> students;
};

}  // namespace orvtest
