/*
 * Tests how rooms and their computers are looked up, counted, added and removed in the loaded
 * system configuration. A room is chosen by the current global room name, and a Room element
 * without a name matches every name. LoadSystem writes the configuration file and loads it. SetUp
 * sets the room to R1 and clears the imported flag, and TearDown clears the flag again so station
 * mode does not carry into the next test. Some tests build a TglbDataModule on the recording
 * resources to check its add, MAC and delete calls against the same nodes.
 */
#include "schooldata/RoomComputers.h"

#include "base/NetText.h"
#include "schooldata/AppPaths.h"
#include "schooldata/ConfigFiles.h"
#include "schooldata/DataModule.h"
#include "tests/support/RecordingNetResources.h"
#include "tests/support/SchoolFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class RoomComputersTest : public orvtest::SchoolFixture {
protected:
    void SetUp() override {
        SchoolFixture::SetUp();
        // Lookups given an empty room name use this global, so calls with "" below read room R1.
        glbRoomName = "R1";
        SetRoomComputersImported(false);
    }
    void TearDown() override {
        SetRoomComputersImported(false);
        SchoolFixture::TearDown();
    }
    // A system configuration whose Root holds roomsXml after its Config.
    void LoadSystem(const std::string& roomsXml) {
        // The rooms follow an empty Config inside Root, and the header declares the single-byte
        // encoding that the umlaut cases depend on.
        root().WriteFile("common/ORV/Vandel/OrvVandel.xml",
                         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Root>\r\n  <Config/>\r\n" + roomsXml +
                             "</Root>\r\n");
        ASSERT_TRUE(LoadSystemConfig());
    }
    std::string SavedSystemConfig() const { return root().ReadFile("common/ORV/Vandel/OrvVandel.xml"); }
    static std::string Name(const IXMLNode& node) { return node.Attribute("name").value_or("<none>"); }

    // Every TglbDataModule in these tests is given this object, and it outlives each of them.
    orvtest::RecordingNetResources resources_;
};

// The nameless Room comes first in the document, so it answers both "r1" and an unknown name, and
// the named R1 after it is never reached.
TEST_F(RoomComputersTest, NamelessRoomServesEveryNameAndComesFirst) {
    LoadSystem("<Room><Comment>alle</Comment></Room><ROOM name=\"R1\"><Comment>eins</Comment></ROOM>");
    EXPECT_EQ(GetRoomComment("r1"), "alle");
    EXPECT_EQ(GetRoomComment("anything"), "alle");
}

// The tag name matches in any case (room, RoOm), and so does the name attribute, including an
// upper-case umlaut query against the stored single-byte name.
TEST_F(RoomComputersTest, RoomTagAndNameIgnoreCaseIncludingUmlauts) {
    // The file holds Windows-1252 bytes.
    LoadSystem("<room name=\"R\xE4ume-1\"><Comment>a</Comment></room><RoOm name=\"R2\"><Comment>b</Comment></RoOm>");
    EXPECT_EQ(GetRoomComment("RÄUME-1"), "a");
    EXPECT_EQ(GetRoomComment("r2"), "b");
    EXPECT_FALSE(FindRoomNode("R3"));
}

// A room without a Comment element reads "0", while an empty Comment and an unknown room both read
// "".
TEST_F(RoomComputersTest, CommentDefaultsToZeroTextAndEmptyStaysEmpty) {
    LoadSystem("<Room name=\"A\"/><Room name=\"B\"><Comment></Comment></Room>");
    EXPECT_EQ(GetRoomComment("A"), "0");
    EXPECT_EQ(GetRoomComment("B"), "");
    EXPECT_EQ(GetRoomComment("C"), "");
}

// Selection is on only for a number above zero: "2" in R1 is on and "x" in R2 is off. Setting it
// false writes 0 and saves the file, which the search of the saved text confirms.
TEST_F(RoomComputersTest, SelectionIsOnAboveZeroAndIsSavedWhenSet) {
    LoadSystem("<Room name=\"R1\"><Selection>2</Selection></Room><Room name=\"R2\"><Selection>x</Selection></Room>");
    EXPECT_TRUE(GetRoomSelection(""));
    EXPECT_FALSE(GetRoomSelection("R2"));
    ASSERT_TRUE(SetRoomSelection(false, ""));
    EXPECT_FALSE(GetRoomSelection(""));
    EXPECT_NE(SavedSystemConfig().find("<Selection>0</Selection>"), std::string::npos);
}

// With no room in the file, adding creates a nameless Room to hold a COMPUTER named by the trimmed
// text (" pc1 " becomes "pc1"). With the imported flag set, adding is refused unless forced.
TEST_F(RoomComputersTest, AddingToAConfigurationWithoutRoomsMakesANamelessRoom) {
    struct Case {
        const char* name;
        bool station;
        bool forced;
        bool added;
    };
    const Case cases[] = {
        {"normal", false, false, true},
        {"station", true, false, false},
        {"station forced", true, true, true},
    };
    for (const Case& c : cases) {
        // Released and reloaded for each case, so a case never sees the node the previous case
        // added.
        ReleaseConfigs();
        LoadSystem("");
        SetRoomComputersImported(c.station);
        const IXMLNode node = AddComputerNode(" pc1 ", "00:11:22:33:44:55", c.forced);
        EXPECT_EQ(static_cast<bool>(node), c.added) << c.name;
        if (!c.added)
            continue;
        EXPECT_EQ(Name(node), "pc1") << c.name;
        EXPECT_EQ(node.NodeName(), "COMPUTER") << c.name;
        EXPECT_EQ(node.Parent().NodeName(), "Room") << c.name;
        EXPECT_FALSE(node.Parent().HasAttribute("name")) << c.name;
    }
}

// R2 does not match the current room R1, and no nameless room is made while some other room
// exists.
TEST_F(RoomComputersTest, NothingIsAddedWhenOnlyAnotherRoomExists) {
    LoadSystem("<Room name=\"R2\"/>");
    EXPECT_FALSE(AddComputerNode("pc1", "", false));
    EXPECT_EQ(GetComputerCount(), 0);
}

// The lower-case "pc01" finds the existing PC01, so its mac "aa" is kept instead of "bb" and the
// count stays 1.
TEST_F(RoomComputersTest, AddingAnExistingComputerKeepsItsMac) {
    LoadSystem("<Room name=\"R1\"><COMPUTER name=\"PC01\" mac=\"aa\"/></Room>");
    TglbDataModule module({}, &resources_);
    EXPECT_TRUE(module.AddComputer("pc01", "bb", true));
    std::string mac;
    ASSERT_TRUE(module.GetComputerMac("PC01", mac));
    EXPECT_EQ(mac, "aa");
    EXPECT_EQ(GetComputerCount(), 1);
}

// A name made only of blanks trims to nothing and finds no computer.
TEST_F(RoomComputersTest, SearchTrimsAndIgnoresCase) {
    LoadSystem("<Room name=\"R1\"><computer name=\"PC01\"/><COMPUTER name=\"Pr\xFC" "f\"/></Room>");
    EXPECT_EQ(Name(FindComputerNode("  pc01 ")), "PC01");
    EXPECT_EQ(Name(FindComputerNode("PRÜF")), "Prüf");
    EXPECT_FALSE(FindComputerNode("   "));
}

// Only R1 is counted. Its empty-named and nameless COMPUTER elements and the Comment are skipped,
// which leaves A at index 0 and B at index 1. Index -3 returns A and index 2 returns nothing.
// GetComputerNames appends after "before" and returns 3, the vector's size afterwards.
TEST_F(RoomComputersTest, IndexCountAndNamesSkipNamelessAndEmptyComputers) {
    LoadSystem("<Room name=\"R2\"><COMPUTER name=\"X\"/></Room>"
               "<Room name=\"R1\"><COMPUTER name=\"\"/><COMPUTER name=\"A\"/><Comment>c</Comment>"
               "<COMPUTER/><COMPUTER name=\"B\"/></Room>");
    EXPECT_EQ(GetComputerCount(), 2);
    EXPECT_EQ(Name(GetComputerNode(-3)), "A");
    EXPECT_EQ(Name(GetComputerNode(1)), "B");
    EXPECT_FALSE(GetComputerNode(2));
    EXPECT_EQ(Name(FindComputerNode("b")), "B");
    TglbDataModule module({}, &resources_);
    std::vector<std::string> names{"before"};
    EXPECT_EQ(module.GetComputerNames(names), 3);
    EXPECT_EQ(names, (std::vector<std::string>{"before", "A", "B"}));
}

// An empty MAC leaves "aa" as it is, while "aa;bb" replaces it whole. An unknown computer fails on
// both calls and clears the out string. The file stays byte-identical, so setting a MAC does not
// save.
TEST_F(RoomComputersTest, MacIsSetOnlyWhenGivenAndNotSaved) {
    LoadSystem("<Room name=\"R1\"><COMPUTER name=\"PC01\" mac=\"aa\"/></Room>");
    const std::string before = SavedSystemConfig();
    TglbDataModule module({}, &resources_);
    std::string mac;
    EXPECT_TRUE(module.SetComputerMac("pc01", ""));
    ASSERT_TRUE(module.GetComputerMac("pc01", mac));
    EXPECT_EQ(mac, "aa");
    EXPECT_TRUE(module.SetComputerMac("pc01", "aa;bb"));
    ASSERT_TRUE(module.GetComputerMac("pc01", mac));
    EXPECT_EQ(mac, "aa;bb");
    EXPECT_FALSE(module.SetComputerMac("pc02", "cc"));
    EXPECT_FALSE(module.GetComputerMac("pc02", mac));
    EXPECT_EQ(mac, "");
    EXPECT_EQ(SavedSystemConfig(), before);
}

TEST_F(RoomComputersTest, ComputersAreAddedRemovedAndSaved) {
    // PC01 exists only in R2, so adding it with R1 current creates a second PC01 in R1.
    LoadSystem("<Room name=\"R2\"><COMPUTER name=\"PC01\"/></Room><Room name=\"R1\"/>");
    TglbDataModule module({}, &resources_);
    ASSERT_TRUE(module.AddComputer("PC01", "m1", true));
    ASSERT_TRUE(module.AddComputer("PC02", "m2", false));
    // Added with false, PC02 is not yet on disk. The DeleteComputer call below writes it out
    // together with the removal.
    EXPECT_EQ(SavedSystemConfig().find("PC02"), std::string::npos);
    module.DeleteComputer("pc01");
    EXPECT_EQ(GetComputerCount(), 1);
    const std::string saved = SavedSystemConfig();
    EXPECT_NE(saved.find("<COMPUTER name=\"PC02\" mac=\"m2\""), std::string::npos);
    EXPECT_NE(saved.find("<Room name=\"R2\">"), std::string::npos);
    // The delete removed only the PC01 in the current room R1.
    EXPECT_NE(saved.find("PC01"), std::string::npos);  // still in the other room
    // Switching the global room to R2 makes index 0 resolve inside that room.
    glbRoomName = "R2";
    std::string name;
    ASSERT_TRUE(module.GetComputerName(0, name));
    EXPECT_EQ(name, "PC01");
}

// With the imported flag set, removal is refused. Without it, the first removal succeeds and a
// second finds nothing.
TEST_F(RoomComputersTest, StationModeNeverRemoves) {
    LoadSystem("<Room name=\"R1\"><COMPUTER name=\"PC01\"/></Room>");
    SetRoomComputersImported(true);
    EXPECT_FALSE(RemoveComputerNode("PC01"));
    SetRoomComputersImported(false);
    EXPECT_TRUE(RemoveComputerNode("PC01"));
    EXPECT_FALSE(RemoveComputerNode("PC01"));
}

TEST_F(RoomComputersTest, NamesFromOutsideAreCleanedBeforeTheyAreStored) {
    LoadSystem("<Room name=\"R1\"/>");
    // Control characters and trailing blanks are stripped from the name and CR/LF from the mac
    // before they are stored.
    const IXMLNode node = AddComputerNode("\x01PC\x1B" "07\t ", "aa\r\nbb", false);
    ASSERT_TRUE(node);
    EXPECT_EQ(Name(node), "PC07");
    EXPECT_EQ(node.Attribute("mac").value_or(""), "aabb");
    // The query is cleaned the same way, so a control byte inside the name still finds PC07.
    EXPECT_EQ(Name(FindComputerNode("PC\x07" "07")), "PC07");
    // 300 bytes are cut to exactly the limit. After 254 bytes the trailing umlaut is not kept, so
    // the result is the 254 x's alone.
    EXPECT_EQ(CleanStoredText(std::string(300, 'x') + "ä", kMaxComputerNameBytes).size(), kMaxComputerNameBytes);
    EXPECT_EQ(CleanStoredText(std::string(254, 'x') + "ä", kMaxComputerNameBytes), std::string(254, 'x'));
}

// No configuration was loaded, so every lookup is empty or false and even a forced add fails.
TEST_F(RoomComputersTest, EverythingIsEmptyWithoutASystemConfiguration) {
    EXPECT_FALSE(FindRoomNode(""));
    EXPECT_FALSE(GetRoomSelection(""));
    EXPECT_EQ(GetRoomComment(""), "");
    EXPECT_FALSE(GetComputerNode(0));
    EXPECT_EQ(GetComputerCount(), 0);
    EXPECT_FALSE(FindComputerNode("PC01"));
    EXPECT_FALSE(AddComputerNode("PC01", "", true));
    EXPECT_FALSE(RemoveComputerNode("PC01"));
}

}  // namespace
