#include "console/screenviews/PictureRefusals.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Clock = RefusedPictureLog::Clock;
using std::chrono::seconds;

JpegImage Refused(JpegStatus status, const char* detail) { return JpegImage{QImage(), status, detail}; }

// Each student is named at his first refusal, then at most once a minute
// with the count of what was not logged in between.
TEST(RefusedPictureLog, EachStudentIsLoggedOnceAMinuteWithTheReason) {
    RefusedPictureLog log;
    const Clock::time_point start{};
    const JpegImage damaged = Refused(JpegStatus::Damaged, "premature end");
    const JpegImage work = Refused(JpegStatus::TooMuchWork, "more than 12 passes over the picture");
    struct Case {
        const char* student;
        int atSecond;
        const JpegImage* refused;
        bool logged;
        const char* reason;
    };
    const Case cases[] = {
        {"Anna Meier", 0, &damaged, true, "damaged data: premature end"},
        {"Anna Meier", 1, &damaged, false, ""},
        {"Ben Arndt", 2, &work, true, "too much work: more than 12 passes over the picture"},
        {"Anna Meier", 30, &work, false, ""},
        {"Anna Meier", 59, &work, false, ""},
        {"Anna Meier", 60, &work, true, "too much work: more than 12 passes over the picture; 3 more refused since the last report"},
        {"Anna Meier", 61, &damaged, false, ""},
        {"Ben Arndt", 61, &work, false, ""},
        {"Anna Meier", 200, &damaged, true, "damaged data: premature end; 1 more refused since the last report"},
        {"Anna Meier", 300, &damaged, true, "damaged data: premature end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.student << " at " << c.atSecond);
        std::string reason;
        EXPECT_EQ(c.logged, log.Take(c.student, *c.refused, start + seconds(c.atSecond), reason));
        if (c.logged) {
            EXPECT_EQ(c.reason, reason);
        }
    }
}

}  // namespace
