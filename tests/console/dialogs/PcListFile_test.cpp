/*
 * Tests the PC-list helpers. ParsePcList turns raw file bytes into cleaned names and FormatPcList
 * writes names back with CRLF. The file functions do the same through a path, and MatchPcList
 * marks which list entries appear among the given names.
 */
#include "console/dialogs/PcListFile.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::string>;

TEST(PcListFile, ParsesOneCleanedNamePerLine) {
    struct Case {
        const char* name;
        std::string bytes;
        Names names;
    };
    const Case cases[] = {
        {"CRLF", "PC01\r\nPC02\r\n", {"PC01", "PC02"}},
        {"LF, no final break", "PC01\nPC02", {"PC01", "PC02"}},
        {"blanks and empty lines", "  PC01 \r\n\r\n\t\n PC02", {"PC01", "PC02"}},
        {"control characters", std::string("PC\x01" "01\x7F\r\n", 8), {"PC01"}},
        {"BOM", "\xEF\xBB\xBFPC01\r\n", {"PC01"}},
        {"Windows-1252", "R\xE4um1\r\n", {"Räum1"}},
        {"empty", "", {}},
        {"long line", std::string(3000, 'x') + "\r\nPC", {std::string(3000, 'x'), "PC"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParsePcList(c.bytes), c.names);
    }
}

TEST(PcListFile, WritesEachNameWithCrLf) {
    EXPECT_EQ(FormatPcList({"A", "B"}), "A\r\nB\r\n");
    EXPECT_EQ(FormatPcList({}), "");
}

TEST(PcListFile, SavedListReadsBackAndReplacesTheOldFile) {
    orvtest::TempDir dir;
    const std::string path = dir.Path("raum.pcdata");
    dir.WriteFile("raum.pcdata", "ALT\r\n");
    ASSERT_TRUE(WritePcListFile(path, {"PC01", "Büro"}));
    EXPECT_EQ(dir.ReadFile("raum.pcdata"), "PC01\r\nBüro\r\n");
    Names names;
    ASSERT_TRUE(ReadPcListFile(path, names));
    EXPECT_EQ(names, (Names{"PC01", "Büro"}));
}

TEST(PcListFile, UnreadableFilesAreReportedAndLeaveTheNames) {
    orvtest::TempDir dir;
    dir.MakeFolder("folder.pcdata");
    // One byte over kPcListMaxBytes is enough for the file to be refused.
    dir.WriteFile("huge.pcdata", std::string(kPcListMaxBytes + 1, 'x'));
    for (const char* name : {"missing.pcdata", "folder.pcdata", "huge.pcdata"}) {
        SCOPED_TRACE(name);
        Names names{"keep"};
        EXPECT_FALSE(ReadPcListFile(dir.Path(name), names));
        // On every failure the caller's vector keeps what it held.
        EXPECT_EQ(names, Names{"keep"});
    }
}

TEST(PcListFile, SaveIntoAMissingFolderFails) {
    orvtest::TempDir dir;
    EXPECT_FALSE(WritePcListFile(dir.Path("nowhere/raum.pcdata"), {"A"}));
}

TEST(PcListFile, MatchingIgnoresCaseAndUnknownNames) {
    const Names entries{"PC01", "PC02", "RÄUM", "PC03"};
    // The result has one flag per list entry. Matching ignores case, non-ASCII letters included,
    // and names absent from the list add nothing.
    EXPECT_EQ(MatchPcList(entries, {"pc01", "räum", "pc99"}), (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(MatchPcList(entries, {}), (std::vector<bool>(4, false)));
}

}  // namespace
