/*
 * Checks IniFile against table-driven cases, each on a fresh IniFile that Parses text and then
 * reads it back through ReadString, ReadInteger, SectionNames, KeyNames or HasSection. Further
 * tests check that long values are cut at kMaxValueBytes and that parse time grows in proportion
 * to the number of names, measured with the growth helpers. The last test checks that Load reads a
 * real file and that a failed Load leaves only defaults.
 */
#include "base/IniFile.h"

#include "tests/support/Growth.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// One ReadString check: the INI text, the section and key asked for, and the value expected, with
// name labelling a failing case in the output.
struct StringCase {
    const char* name;
    const char* file;
    const char* section;
    const char* key;
    const char* expected;  // with the default "<none>"
};

const StringCase stringCases[] = {
    {"plain", "[SYSLOG]\nIdent=ORV\n", "SYSLOG", "Ident", "ORV"},
    {"section and key without case", "[SysLog]\nIDENT=ORV\n", "syslog", "ident", "ORV"},
    {"umlauts fold, sharp s stays", "[Räume]\nGRÖßE=1\n", "RÄUME", "größe", "1"},
    {"crlf", "[S]\r\nK=v\r\nL=w\r\n", "S", "K", "v"},
    {"no trailing newline", "[S]\nK=last", "S", "K", "last"},
    {"blanks around names and value", "  [ S ]  \n\t K \t=  a b  \n", "S", "K", "a b"},
    {"quotes removed once", "[S]\nK=\"  x  \"\n", "S", "K", "  x  "},
    {"single quotes", "[S]\nK='x'\n", "S", "K", "x"},
    {"unmatched quotes kept", "[S]\nK=\"x'\n", "S", "K", "\"x'"},
    {"comment line skipped", "[S]\n;K=commented\nK=real\n", "S", "K", "real"},
    {"semicolon inside value kept", "[S]\nK=a;b\n", "S", "K", "a;b"},
    {"first key wins", "[S]\nK=first\nk=second\n", "S", "K", "first"},
    {"repeated section not read", "[S]\nA=1\n[T]\n[s]\nK=hidden\n", "S", "K", "<none>"},
    {"missing key", "[S]\nA=1\n", "S", "K", "<none>"},
    {"missing section", "[S]\nK=1\n", "T", "K", "<none>"},
    {"key before any section", "K=1\n[S]\n", "S", "K", "<none>"},
    {"empty value is a value", "[S]\nK=\n", "S", "K", ""},
    {"line without equals is an empty key", "[S]\nK\n", "S", "K", ""},
    {"utf8 bom dropped", "\xEF\xBB\xBF[S]\nK=ä\n", "S", "K", "ä"},
    {"windows-1252 decoded", "[S]\nK=\xE4\x80\n", "S", "K", "ä€"},
    {"equals inside value", "[S]\nK=a=b\n", "S", "K", "a=b"},
    {"section without bracket end", "[S\nK=v\n", "S", "K", "v"},
    // An old editor's end-of-file mark: nothing after it is read.
    {"ctrl-z ends a value", "[S]\nK=v\x1A\n", "S", "K", "v"},
    {"nothing after ctrl-z", "[S]\nK=v\x1A\nL=w\n", "S", "L", "<none>"},
    {"ctrl-z alone on the last line", "[S]\nK=v\r\n\x1A", "S", "\x1A", "<none>"},
};

TEST(IniFile, ReadStringFollowsPrivateProfileRules) {
    for (const auto& c : stringCases) {
        IniFile ini;
        ini.Parse(c.file);
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<none>"), c.expected) << c.name;
    }
}

// One ReadInteger check: the value is written as key K, the only key under [S], or K is left out
// when value is null.
struct IntCase {
    const char* value;  // nullptr: key missing
    int expected;       // with the default 77
};

// Leading blanks, a sign and surrounding quotes are taken, and trailing text stops the number. 0x
// or 0X switches to hex. A value with no digits gives 0 rather than the default, while an empty
// one gives the default, and 4294967295 comes back as -1.
const IntCase intCases[] = {
    {nullptr, 77}, {"", 77},    {"1", 1},        {" 42", 42},   {"-5", -5},       {"+7", 7},
    {"1abc", 1},   {"abc", 0},  {"0x1F", 31},    {"0XfF", 255}, {"4294967295", -1}, {"255 ", 255},
    {"0x", 0},     {"\"2\"", 2},
};

TEST(IniFile, ReadIntegerFollowsPrivateProfileRules) {
    for (const auto& c : intCases) {
        IniFile ini;
        ini.Parse(c.value ? std::string("[S]\nK=") + c.value + "\n" : std::string("[S]\n"));
        EXPECT_EQ(ini.ReadInteger("S", "K", 77), c.expected) << (c.value ? c.value : "(missing)");
    }
}

// K holds 3001 bytes and must come back cut to exactly kMaxValueBytes. L is 2046 ASCII bytes and
// then ä, and the expected result ends before the ä, so a character that would cross the limit is
// dropped whole rather than split.
TEST(IniFile, LongValueIsCutWithoutSplittingACharacter) {
    IniFile ini;
    ini.Parse("[S]\nK=a" + std::string(3000, 'x') + "\nL=" + std::string(2046, 'y') + "ä\n");
    EXPECT_EQ(ini.ReadString("S", "K", "").size(), IniFile::kMaxValueBytes);
    EXPECT_EQ(ini.ReadString("S", "L", ""), std::string(2046, 'y'));
}

// Names keep the spelling of their first appearance, in file order. The later [RUPC.a] repeats
// RUPC.A, so it adds no section and its key X is not listed, while lookups by name ignore case.
TEST(IniFile, ListsSectionsAndKeysInFileOrder) {
    IniFile ini;
    ini.Parse("[RUPC.A]\nROOM=1\nComputer=A\n[other]\n[rupc.b]\n[RUPC.a]\nX=1\n");
    EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"RUPC.A", "other", "rupc.b"}));
    EXPECT_EQ(ini.KeyNames("rupc.a"), (std::vector<std::string>{"ROOM", "Computer"}));
    EXPECT_TRUE(ini.HasSection("RUPC.B"));
    EXPECT_FALSE(ini.HasSection("RUPC.C"));
}

// The i-th of many names, all of one length, so that a compare of two never
// stops at their sizes.
std::string NumberedName(char letter, size_t i) {
    // Zero-pads the digits to eight, so NumberedName('S', 42) gives "S00000042".
    const std::string digits = std::to_string(i);
    return letter + std::string(8 - digits.size(), '0') + digits;
}

// Each section and key is checked against those read before it, for the
// rule that the first of a name wins. A search through all of them made a
// file of many sections or keys quadratic: four times the lines cost sixteen
// times the time.
TEST(IniFile, ParsingCostsInProportionToTheSectionsAndKeys) {
    // Each name appears twice, first with an upper and then with a lower initial. Since names
    // compare without case, the second spelling is always a repeat, and the value read at the end
    // must stay "first".
    struct Case {
        const char* name;
        std::function<std::string(size_t)> lines;  // of the i-th name, spelt twice
        const char* section;                       // where the last name's value is read
        std::function<std::string(size_t)> key;
    };
    const Case cases[] = {
        {"sections",
         [](size_t i) { return '[' + NumberedName('S', i) + "]\nK=first\n[" + NumberedName('s', i) + "]\nK=second\n"; },
         nullptr, [](size_t) { return std::string("K"); }},
        {"keys of one section",
         [](size_t i) { return NumberedName('K', i) + "=first\n" + NumberedName('k', i) + "=second\n"; }, "S",
         [](size_t i) { return NumberedName('K', i); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The text and the names to look up are built for each count before the returned task,
        // which only parses and reads. The shared_ptr lets the task keep the text without copying
        // it.
        const orvtest::GrowthWork parse = [&](size_t names) {
            auto text = std::make_shared<std::string>(c.section ? std::string("[") + c.section + "]\n" : "");
            for (size_t i = 0; i < names; ++i) *text += c.lines(i);
            const std::string section = c.section ? c.section : NumberedName('S', names - 1);
            const std::string key = c.key(names - 1);
            return [text, section, key] {
                IniFile ini;
                ini.Parse(*text);
                EXPECT_EQ(ini.ReadString(section, key, "<none>"), "first");
            };
        };
        EXPECT_LT(orvtest::GrowthRatio(parse, 5000), orvtest::kLinearGrowthLimit);
    }
}

// A Load of an existing file returns true and its CRLF text is read. A failed Load returns false
// and drops what the earlier Load gave, so reads fall back to their defaults. The process id in
// the directory name keeps concurrent runs apart.
TEST(IniFile, LoadReadsAFileAndAMissingFileGivesDefaults) {
    const auto dir = std::filesystem::temp_directory_path() / ("ini_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto path = (dir / "prog.ini").string();
    std::ofstream(path, std::ios::binary) << "[SYSLOG]\r\nEnable=1\r\n";
    IniFile ini;
    EXPECT_TRUE(ini.Load(path));
    EXPECT_EQ(ini.ReadInteger("SYSLOG", "Enable", 0), 1);
    EXPECT_FALSE(ini.Load((dir / "missing.ini").string()));
    EXPECT_EQ(ini.ReadInteger("SYSLOG", "Enable", 0), 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
