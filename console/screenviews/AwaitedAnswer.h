#pragma once
// The student whose answer a screen view waits for. A view asks one student
// at a time and goes on when his answer comes: his picture, or the notice
// that it will not come (refused, his connection ended). Only his answer
// ends the wait, and only once: a student who could move a view on with
// every picture he sends would start a second round of requests beside the
// first and flood the others.
//
// Main thread only. The reference keeps a guest who leaves the list
// readable until the wait is over.

#include "classroom/KemUser.h"

#include <utility>

class AwaitedAnswer {
public:
    // The view waits for user's answer (null: for none).
    void Await(CKemUser* user) { m_student = CKemUserRef::Share(user); }
    // An answer of user came: true when the view waited for it; the wait is
    // then over.
    bool Take(const CKemUser* user) {
        if (!m_student || user != m_student.Get()) return false;
        m_student.Reset();
        return true;
    }
    // The wait ends without an answer (its time ran out, the view moved on
    // or closed); gives the student who was waited for, if any.
    CKemUserRef Drop() { return std::exchange(m_student, CKemUserRef()); }

    CKemUser* Student() const { return m_student.Get(); }
    explicit operator bool() const { return static_cast<bool>(m_student); }

private:
    CKemUserRef m_student;
};
