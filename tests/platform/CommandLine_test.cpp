/*
 * Checks plat::SplitCommandLine against a table of command lines and the argument lists each must
 * yield. The table covers runs of spaces and tabs, quoted and empty arguments, doubled quotes,
 * unterminated quotes, and backslashes before and away from quotes.
 */
#include "platform/CommandLine.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* line;
    std::vector<std::string> args;
};

const Case cases[] = {
    {"", {}},
    {"   \t ", {}},
    {"a b", {"a", "b"}},
    {"  a   b  ", {"a", "b"}},
    {"a\tb", {"a", "b"}},
    {"\"c d\" e", {"c d", "e"}},
    {"x\"c d\"y", {"xc dy"}},
    {"\"\"", {""}},
    {"a \"\" b", {"a", "", "b"}},
    {"\"unterminated arg", {"unterminated arg"}},
    {R"(e\"f)", {"e\"f"}},
    {R"(a\\b)", {R"(a\\b)"}},
    {R"(a\\\b)", {R"(a\\\b)"}},
    {R"("a\\" b)", {R"(a\)", "b"}},
    {R"("a\\\"" b)", {R"(a\")", "b"}},
    {R"(a\\\\"b c")", {R"(a\\b c)"}},
    {R"(trailing\)", {R"(trailing\)"}},
    {R"("a""b")", {"a\"b"}},
    {R"("a"""b)", {"a\"b"}},
    {R"(/path="/data/my school")", {"/path=/data/my school"}},
    {R"(/path="C:\data\")", {R"(/path=C:\data")"}},
    {R"($HOME `id` ;rm)", {"$HOME", "`id`", ";rm"}},
    {"ä \"ö ü\"", {"ä", "ö ü"}},
};

TEST(SplitCommandLine, FollowsTheWindowsArgumentRules) {
    for (const auto& c : cases) {
        // The line is printed with each failure, since the loop alone does not show which row
        // failed.
        EXPECT_EQ(plat::SplitCommandLine(c.line), c.args) << "line: " << c.line;
    }
}

}  // namespace
