#pragma once
// One collect of the teacher: the students it was sent to share it, and it
// knows every file delivered in it, so that no delivered file is replaced by
// another one of the same name in the same collect (two students whose owner
// tags came out alike, or one student's two files that clean to one name).
// A file from an earlier collect is replaced, as a student's newer version
// should be.
//
// Any thread; its own lock (taken under a transfer list's lock).

#include "platform/PartialFile.h"

#include <mutex>
#include <set>
#include <string>

class CCollectRun {
public:
    // Gives the complete file its name: target, or, when a file of that name
    // was delivered in this collect or something other than a file stands
    // there, the first free "stem(n).ext" within the folder's name limit.
    // The name given; "" when none could be given (why says why; the caller
    // removes the file).
    std::string Deliver(plat::PartialFile& file, const std::string& target, std::string& why);

    // Names delivered so far.
    size_t Delivered();

private:
    std::mutex m_mutex;             // guards m_delivered
    std::set<std::string> m_delivered;
};
