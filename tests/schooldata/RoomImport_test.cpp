/*
 * Tests reading room-computer lists from INI and CSV import files and applying them to the system
 * configuration. The readers replace the given vector with "name=mac" lines for the current room's
 * computers and return -1 on missing arguments or unreadable files. A section or row naming this
 * PC sets the global room name. ImportRoomComputerFile replaces the current room's computers in
 * the loaded configuration and saves it, leaving other rooms and non-computer elements as they
 * were. The fixture puts the real host name wherever a text says "{ME}".
 */
#include "schooldata/RoomImport.h"

#include "base/CsvFile.h"
#include "base/IniFile.h"
#include "base/Paths.h"
#include "base/StringFunctions.h"
#include "schooldata/AppPaths.h"
#include "schooldata/ConfigFiles.h"
#include "schooldata/RoomComputers.h"
#include "tests/support/SchoolFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Import files name this teacher PC by its host name; the tests use the real
// one in the case its files would be written.
class RoomImportTest : public orvtest::SchoolFixture {
protected:
    void SetUp() override {
        SchoolFixture::SetUp();
        // Every "{ME}" replacement uses this name, so an empty one would make the own-PC cases
        // meaningless.
        me_ = GetLocalComputerName();
        ASSERT_FALSE(me_.empty());
        glbRoomName = "";
        SetRoomComputersImported(false);
    }
    void TearDown() override {
        SetRoomComputersImported(false);
        SchoolFixture::TearDown();
    }
    // "{ME}" in a text becomes this PC's name.
    std::string Me(std::string text) const {
        // The search restarts from the beginning after each replacement, so every occurrence is
        // replaced.
        for (size_t pos; (pos = text.find("{ME}")) != std::string::npos;)
            text.replace(pos, 4, me_);
        return text;
    }
    int ReadIni(const std::string& text, Lines& lines) const {
        IniFile ini;
        ini.Parse(Me(text));
        return ReadIniRoomComputers(&lines, &ini);
    }
    int ReadCsv(const std::string& text, Lines& lines) const {
        CCsvFile csv(';');
        // Parsing comes first and the reader gets the loaded table, so the CSV cases test the
        // reader alone.
        csv.LoadFromBytes(Me(text));  // an empty text loads nothing
        return ReadCsvRoomComputers(&lines, &csv);
    }
    void LoadSystem(const std::string& roomsXml) {
        root().WriteFile("common/ORV/Vandel/OrvVandel.xml",
                         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Root>\r\n  <Config/>\r\n" + roomsXml +
                             "</Root>\r\n");
        ASSERT_TRUE(LoadSystemConfig());
    }
    std::string SystemFile() const { return root().ReadFile("common/ORV/Vandel/OrvVandel.xml"); }

    std::string me_;
};

// Each case starts from "stale" in the vector, and none expects it back, so the INI reader clears
// its output. An empty room never matches, even when the current room is also empty. A section
// whose JOL_LOGONPC names this PC is taken without a ROOM, but NoJOL=1 overrules that. Section
// prefixes, keys and room names match in any case, and the first of two equally named sections
// wins.
TEST_F(RoomImportTest, IniSectionsAreChosenByRoomLogonPcAndNoJol) {
    struct Case {
        const char* name;
        std::string roomBefore;
        std::string ini;
        int result;
        Lines lines;
        std::string roomAfter;
    };
    const Case cases[] = {
        {"only own section sets the room", "", "[rupc.{ME}]\nROOM=R1\nCOMPUTER={ME}\n", 0, {}, "R1"},
        {"own section without room keeps it", "R0", "[RUPC.{ME}]\nCOMPUTER=x\n[RUPC.A]\nROOM=R0\nCOMPUTER=A\n", 2,
         {"A="}, "R0"},
        {"other rooms only", "",
         "[RUPC.{ME}]\nROOM=R1\n[RUPC.A]\nROOM=R2\nCOMPUTER=A\n[RUPC.B]\nROOM=r3\nCOMPUTER=B\n", 3, {}, "R1"},
        {"lower-case section and room",
         "", "[RUPC.{ME}]\nROOM=Räume\n[rupc.a]\nroom=RÄUME\ncomputer=A\nmac_addresses=00-11-22-33-44-55\n", 2,
         {"A=00-11-22-33-44-55"}, "Räume"},
        {"NoJOL beats the logon PC", "R1",
         "[RUPC.A]\nNoJOL=1\nJOL_LOGONPC={ME}\nCOMPUTER=A\n[RUPC.B]\nNoJOL=0\nROOM=R1\nCOMPUTER=B\n", 2, {"B="},
         "R1"},
        {"logon PC without a room", "", "[RUPC.A]\nJOL_LOGONPC={ME}\nCOMPUTER=A\nMAC_ADDRESSES=aa\n[RUPC.B]\nCOMPUTER=B\n",
         3, {"A=aa"}, ""},
        {"empty room and no logon match adds nothing", "", "[RUPC.A]\nROOM=\nCOMPUTER=A\n", 2, {}, ""},
        {"section without COMPUTER is skipped", "R1", "[RUPC.A]\nROOM=R1\n[RUPC.B]\nROOM=R1\nCOMPUTER=B\n", 3,
         {"B="}, "R1"},
        {"other sections are ignored", "R1", "[General]\nROOM=R1\nCOMPUTER=G\n[RUPCX]\nROOM=R1\nCOMPUTER=X\n", 0, {},
         "R1"},
        {"a repeated section is read once", "R1",
         "[RUPC.A]\nROOM=R1\nCOMPUTER=A\nMAC_ADDRESSES=1\n[RUPC.A]\nROOM=R1\nCOMPUTER=A2\n", 2, {"A=1"}, "R1"},
        {"MAC spellings pass unchanged", "R1",
         "[RUPC.A]\nROOM=R1\nCOMPUTER=A\nMAC_ADDRESSES=00:11:22:AA:bb:cc;0011.22aa.bbcc; 001122AABBCC\n", 2,
         {"A=00:11:22:AA:bb:cc;0011.22aa.bbcc; 001122AABBCC"}, "R1"},
        {"BOM and CRLF", "R1", "\xEF\xBB\xBF[RUPC.A]\r\nROOM=R1\r\nCOMPUTER=A\r\n", 2, {"A="}, "R1"},
        {"empty file", "R1", "", 0, {}, "R1"},
    };
    for (const Case& c : cases) {
        // The room carries over from the case before unless it is set here, and some cases expect
        // it unchanged.
        glbRoomName = c.roomBefore;
        Lines lines{"stale"};
        EXPECT_EQ(ReadIni(c.ini, lines), c.result) << c.name;
        EXPECT_EQ(lines, c.lines) << c.name;
        EXPECT_EQ(glbRoomName, c.roomAfter) << c.name;
    }
}

// Null arguments, an absent file and an empty path all return -1.
TEST_F(RoomImportTest, IniReaderRejectsMissingArguments) {
    IniFile ini;
    Lines lines;
    EXPECT_EQ(ReadIniRoomComputers(nullptr, &ini), -1);
    EXPECT_EQ(ReadIniRoomComputers(&lines, nullptr), -1);
    EXPECT_EQ(ReadIniRoomComputerFile(&lines, root().Path("missing.ini")), -1);
    EXPECT_EQ(ReadIniRoomComputerFile(&lines, root().Path("data")), -1);
    EXPECT_EQ(ReadIniRoomComputerFile(&lines, ""), -1);
}

// Columns are found by alias in any case. When two header cells match, the alias that comes
// earlier in the reader's list wins, so COMPUTER beats a PC column to its left. In the GROUP/ROOM
// case the room column is therefore R9, and nothing matches R1. The result equals the number of
// lines. Quotes are removed and a quoted semicolon stays in the cell, a room cell of " R1 " still
// matches R1, rows with an empty cell are skipped, and identical rows are kept twice.
TEST_F(RoomImportTest, CsvColumnsAreFoundByAliasInAliasOrder) {
    struct Case {
        const char* name;
        std::string csv;
        int result;
        Lines lines;
    };
    const Case cases[] = {
        {"aliases in any case", "pc name;räume;mac\nA;R1;aa\nB;R2;bb\n", 1, {"A=aa"}},
        {"upper umlauts", "COMPUTERNAME;COMPUTERRÄUME;MAC_ADDRESSES\nA;r1;aa\n", 1, {"A=aa"}},
        {"no MAC column", "PC;Gruppe\nA;R1\n", 1, {"A="}},
        {"COMPUTER wins over an earlier PC column", "PC;COMPUTER;RAUM\nP;C;R1\n", 1, {"C="}},
        {"ROOM wins over an earlier GROUP column", "GROUP;ROOM;PCS\nR1;R9;A\n", 0, {}},
        {"no computer alias", "NAME;RAUM\nA;R1\n", 0, {}},
        {"no room alias", "PC;ORT\nA;R1\n", 0, {}},
        {"header only", "PC;RAUM\n", 0, {}},
        {"empty", "", 0, {}},
        {"BOM and Ctrl-Z", "\xEF\xBB\xBF" "PC;RAUM;MAC\r\nA;R1;aa\r\n\x1A", 1, {"A=aa"}},
        {"quoted cells", "\"PC\";\"RAUM\"\n\"A;1\";\" R1 \"\n", 1, {"A;1="}},
        {"doubles stay", "PC;RAUM;MAC\nA;R1;1\nA;R1;2\n", 2, {"A=1", "A=2"}},
        {"empty cells are skipped", "PC;RAUM\n;R1\nB;\nC;R1\n", 1, {"C="}},
        {"Windows-1252 bytes", "PC;R\xC4UME\nA;R1\n", 1, {"A="}},
    };
    for (const Case& c : cases) {
        glbRoomName = "R1";
        Lines lines{"stale"};
        EXPECT_EQ(ReadCsv(c.csv, lines), c.result) << c.name;
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

// The own row is used before any other row is filtered. A;R3 comes earlier but is dropped, since
// the room becomes R2, and "r2" then matches for B. The later own row with R3 does not change the
// room, and neither own row is listed.
TEST_F(RoomImportTest, CsvRowOfThisPcSetsTheRoomAndIsNeverImported) {
    glbRoomName = "R0";
    Lines lines;
    EXPECT_EQ(ReadCsv("PC;RAUM;MAC\nA;R3;1\n{ME};R2;2\nB;r2;3\n{ME};R3;4\nC;R3;5\n", lines), 1);
    EXPECT_EQ(lines, Lines{"B=3"});
    EXPECT_EQ(glbRoomName, "R2");

    glbRoomName = "R3";
    // The upper-cased host name still counts as this PC, but its empty room leaves R3 in place.
    EXPECT_EQ(ReadCsv("PC;RAUM\n" + StrToUpper(me_) + ";\nA;R3\n", lines), 1);
    EXPECT_EQ(glbRoomName, "R3");
}

// Odd i go to R1, so 5000 rows match and keep file order from PC1 to PC9999.
TEST_F(RoomImportTest, CsvReaderHandlesTenThousandRows) {
    std::string csv = "Computer;Raum;MAC\n";
    for (int i = 0; i < 10000; ++i)
        csv += "PC" + std::to_string(i) + ";" + (i % 2 ? "R1" : "R2") + ";m" + std::to_string(i) + "\n";
    glbRoomName = "R1";
    Lines lines;
    EXPECT_EQ(ReadCsv(csv, lines), 5000);
    ASSERT_EQ(lines.size(), 5000u);
    EXPECT_EQ(lines.front(), "PC1=m1");
    EXPECT_EQ(lines.back(), "PC9999=m9999");
}

TEST_F(RoomImportTest, CsvReaderRejectsMissingArguments) {
    Lines lines;
    EXPECT_EQ(ReadCsvRoomComputers(nullptr, nullptr), -1);
    EXPECT_EQ(ReadCsvRoomComputerFile(&lines, ""), -1);
    EXPECT_EQ(ReadCsvRoomComputerFile(&lines, root().Path("missing.csv")), -1);
    root().WriteFile("rooms.csv", "PC;RAUM\nA;R1\n");
    glbRoomName = "R1";
    // The written file holds one R1 row, so the count is 1.
    EXPECT_EQ(ReadCsvRoomComputerFile(&lines, root().Path("rooms.csv")), 1);
    EXPECT_EQ(ReadRoomComputerFile(&lines, root().Path("rooms.CSV")), -1);
}

// The file's own section sets the room to R1, which matches the ROOM element "r1". The reader
// lists both B and b, but b is not stored under the existing B. OLD goes, A takes the new mac, and
// X in R2 and the Comment stay, leaving two computers in R1. This holds even with the imported
// flag set, where plain adds and removals are refused.
TEST_F(RoomImportTest, ImportReplacesOnlyTheCurrentRoomsComputers) {
    LoadSystem("<Room name=\"R2\"><COMPUTER name=\"X\" mac=\"x\"/></Room>\r\n"
               "<ROOM name=\"r1\"><Comment>c</Comment><computer name=\"OLD\" mac=\"o\"/>"
               "<COMPUTER name=\"A\" mac=\"old\"/></ROOM>\r\n");
    root().WriteFile("import.ini", Me("[RUPC.{ME}]\nROOM=R1\n[RUPC.A]\nROOM=R1\nCOMPUTER=A\nMAC_ADDRESSES=new\n"
                                      "[RUPC.B]\nROOM=r1\nCOMPUTER=B\nMAC_ADDRESSES=b1;b2\n"
                                      "[RUPC.B2]\nROOM=R1\nCOMPUTER=b\nMAC_ADDRESSES=dup\n"
                                      "[RUPC.X]\nROOM=R2\nCOMPUTER=X\nMAC_ADDRESSES=changed\n"));
    SetRoomComputersImported(true);
    Lines lines;
    // The reader lines come back through the second argument.
    EXPECT_EQ(ImportRoomComputerFile(root().Path("import.ini"), &lines), 5);
    EXPECT_EQ(lines, (Lines{"A=new", "B=b1;b2", "b=dup"}));
    EXPECT_EQ(glbRoomName, "R1");
    const std::string saved = SystemFile();
    EXPECT_EQ(saved.find("OLD"), std::string::npos);
    EXPECT_NE(saved.find("<COMPUTER name=\"A\" mac=\"new\"/>"), std::string::npos);
    EXPECT_NE(saved.find("<COMPUTER name=\"B\" mac=\"b1;b2\"/>"), std::string::npos);
    EXPECT_EQ(saved.find("dup"), std::string::npos);
    EXPECT_NE(saved.find("<COMPUTER name=\"X\" mac=\"x\"/>"), std::string::npos);
    EXPECT_NE(saved.find("<Comment>c</Comment>"), std::string::npos);
    EXPECT_EQ(GetComputerCount(), 2);
}

TEST_F(RoomImportTest, AFailingOrEmptyFileLeavesTheConfigurationByteIdentical) {
    LoadSystem("<Room name=\"R1\"><COMPUTER name=\"A\" mac=\"a\"/></Room>\r\n");
    const std::string before = SystemFile();
    glbRoomName = "R1";
    root().WriteFile("empty.ini", "");
    root().WriteFile("own.ini", Me("[RUPC.{ME}]\nROOM=R1\n"));
    root().WriteFile("bad.csv", "NAME;ORT\nA;R1\n");
    root().WriteFile("empty.csv", "");
    // A missing file, no matching sections or rows, or an unknown header each return at most 0
    // without touching the saved bytes or the count.
    for (const char* file : {"missing.ini", "empty.ini", "own.ini", "bad.csv", "empty.csv", "missing.csv"}) {
        EXPECT_LE(ImportRoomComputerFile(root().Path(file)), 0) << file;
        EXPECT_EQ(SystemFile(), before) << file;
        EXPECT_EQ(GetComputerCount(), 1) << file;
    }
}

// The R1 row finds no room in the file, so a nameless Room is created to hold it, as with a plain
// add.
TEST_F(RoomImportTest, ImportIntoAConfigurationWithoutRoomsMakesANamelessRoom) {
    LoadSystem("");
    root().WriteFile("rooms.csv", "PC;RAUM;MAC\nA;R1;a\n");
    glbRoomName = "R1";
    EXPECT_EQ(ImportRoomComputerFile(root().Path("rooms.csv")), 1);
    EXPECT_NE(SystemFile().find("<Room>"), std::string::npos);
    EXPECT_EQ(GetComputerCount(), 1);
}

}  // namespace
