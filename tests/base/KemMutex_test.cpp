#include "base/KemMutex.h"

#include "tests/support/TemporaryRegistry.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testsupport::TemporaryRegistry;

// Runs body in a child process and returns its exit code.
template <typename Body>
int InChild(Body body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The student program as another process: takes its mutex and holds it until
// killed.
class StudentProgram {
public:
    StudentProgram() {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            const char created = CreateCommonMutex() ? 1 : 0;
            (void)!::write(fds[1], &created, 1);
            ::pause();
            ::_exit(0);
        }
        ::close(fds[1]);
        char created = 0;
        EXPECT_EQ(::read(fds[0], &created, 1), 1);
        ::close(fds[0]);
        created_ = created == 1;
    }
    ~StudentProgram() { End(); }
    bool Created() const { return created_; }
    void End() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    bool created_ = false;
};

TEST(KemMutex, TheStudentProgramsMutexCanBeTakenOnceItsHolderEnded) {
    TemporaryRegistry isolation;
    StudentProgram student;
    ASSERT_TRUE(student.Created());
    EXPECT_FALSE(CreateCommonMutex());
    student.End();
    EXPECT_TRUE(CreateCommonMutex());
    CloseCommonMutex();
}

TEST(KemMutex, ClosingTheCommonMutexKeepsTheConsolesOwn) {
    TemporaryRegistry isolation;
    ASSERT_TRUE(CreateServerMutex());
    ASSERT_TRUE(CreateCommonMutex());
    EXPECT_FALSE(CreateCommonMutex());  // held by this process already
    CloseCommonMutex();

    // Another console finds this one running; the student program's mutex is free.
    EXPECT_EQ(InChild([] { return CreateServerMutex() ? 1 : 0; }), 0);
    EXPECT_EQ(InChild([] { return CreateCommonMutex() ? 1 : 0; }), 1);
    EXPECT_FALSE(CreateServerMutex());
}

}  // namespace
