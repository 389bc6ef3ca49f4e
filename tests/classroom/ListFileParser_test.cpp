/*
 * Tests splitting list-file text into lines and parsing "type|name|size" lines. SplitLines treats
 * CR LF as one line end and a lone CR or LF as one each, with no empty line after a final end.
 * ParseListLine trims fields and reads a missing, negative, non-numeric or overflowing size as 0;
 * only a line without a separator fails.
 */
#include "classroom/ListFileParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ListFileParser, LinesEndAtCrLfOrEitherAlone) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\rc", {"a", "b", "c"}},
        {"a\r\rb", {"a", "", "b"}},
        {"\n\n", {"", ""}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.lines, SplitLines(c.text)) << c.text;
}

TEST(ListFileParser, LineGivesTypeNameAndSize) {
    struct Case {
        std::string line;
        bool ok;
        std::string type;
        std::string name;
        int64_t size;
    };
    const Case cases[] = {
        {"F|Aufsatz.doc|1234", true, "F", "Aufsatz.doc", 1234},
        {" F | Mit Blank.txt | 7 ", true, "F", "Mit Blank.txt", 7},
        {"D|Ordner", true, "D", "Ordner", 0},
        {"F|x|-5", true, "F", "x", 0},
        {"F|x|abc", true, "F", "x", 0},
        {"F|x|99999999999999999999", true, "F", "x", 0},
        {"F|a|b|3", true, "F", "a", 0},
        {"kein Trenner", false, "", "", 0},
    };
    for (const Case& c : cases) {
        ListLine got;
        EXPECT_EQ(c.ok, ParseListLine(c.line, got)) << c.line;
        // A failed parse leaves the fields unchecked, since the case gives no values for them.
        if (!c.ok) continue;
        EXPECT_EQ(c.type, got.type) << c.line;
        EXPECT_EQ(c.name, got.name) << c.line;
        EXPECT_EQ(c.size, got.size) << c.line;
    }
}

}  // namespace
