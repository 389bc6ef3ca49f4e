/*
 * Tests that TextToHtmlLines turns CRLF, LF and lone CR breaks into <br>, drops one final break,
 * keeps blank lines, and leaves HTML and empty text unchanged.
 */
#include "base/FormTools.h"

#include <gtest/gtest.h>

namespace {

TEST(FormTools, TextToHtmlLinesJoinsEveryKindOfLineBreak) {
    struct Case { const char* text; const char* expected; };
    const Case cases[] = {
        {"a\r\nb", "a<br>b"},
        {"a\nb\n", "a<br>b"},   // a final break adds no line
        {"a\rb", "a<br>b"},
        {"a\n\nb", "a<br><br>b"},
        {"a\r\n\r\n", "a<br>"},
        {"\nb", "<br>b"},
        {"<b>x</b>", "<b>x</b>"},  // HTML passes unescaped
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(TextToHtmlLines(c.text), c.expected) << c.text;
}

}  // namespace
