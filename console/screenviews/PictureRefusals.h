#pragma once
// The refused pictures of the students in the log: a student whose pictures
// are refused (damaged, far larger than asked for, more work than a picture
// may take) is named with the reason at his first refusal and afterwards at
// most once in kRefusalLogInterval, with the count of the refusals between,
// so that a student who sends such a picture at every request cannot fill
// the log.

#include "ui/JpegImage.h"

#include <chrono>
#include <string>
#include <unordered_map>

inline constexpr std::chrono::seconds kRefusalLogInterval{60};

class RefusedPictureLog {
public:
    using Clock = std::chrono::steady_clock;

    // Whether the student's refusal at now is logged; when it is, the text
    // to add to the line: the reason and how many went unlogged before it.
    bool Take(const std::string& student, const JpegImage& refused, Clock::time_point now, std::string& reason);

private:
    struct Entry {
        Clock::time_point logged;
        int unlogged = 0;
    };
    std::unordered_map<std::string, Entry> m_students;
};
