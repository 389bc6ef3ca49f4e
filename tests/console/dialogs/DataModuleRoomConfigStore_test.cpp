/*
 * Runs the room-dialog actions through a DataModuleRoomConfigStore that wraps a real
 * TglbDataModule. The fixture writes a configuration with two rooms and loads it. The saved XML
 * file is then read back to see which computers ended up in which room.
 */
#include "console/dialogs/DataModuleRoomConfigStore.h"

#include "console/dialogs/RoomConfigActions.h"
#include "schooldata/AppPaths.h"
#include "schooldata/ConfigFiles.h"
#include "schooldata/DataModule.h"
#include "schooldata/RoomComputers.h"
#include "tests/support/RecordingMessageBoxes.h"
#include "tests/support/RecordingNetResources.h"
#include "tests/support/SchoolFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The room dialog's work through the real data module: what the teacher adds,
// deletes and imports lands in the current room of the saved configuration.
class DataModuleRoomConfigStoreTest : public orvtest::SchoolFixture {
protected:
    void SetUp() override {
        SchoolFixture::SetUp();
        // Makes R1 the current room, so the store sees PC01 and never OTHER, which belongs to R2.
        glbRoomName = "R1";
        // The imported flag is cleared here and again in TearDown, so no test starts with it left
        // set by another.
        SetRoomComputersImported(false);
        root().WriteFile("common/ORV/Vandel/OrvVandel.xml",
                         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Root>\r\n  <Config/>\r\n"
                         "<Room name=\"R1\"><Computer name=\"PC01\" mac=\"\"/></Room>"
                         "<Room name=\"R2\"><Computer name=\"OTHER\" mac=\"\"/></Room></Root>\r\n");
        // Loads the file just written; every later read and write of the store goes through this
        // loaded configuration.
        ASSERT_TRUE(LoadSystemConfig());
    }
    void TearDown() override {
        SetRoomComputersImported(false);
        SchoolFixture::TearDown();
    }
    std::string Saved() const { return root().ReadFile("common/ORV/Vandel/OrvVandel.xml"); }

    orvtest::RecordingNetResources resources_;
    orvtest::RecordingMessageBoxes boxes_;
};

TEST_F(DataModuleRoomConfigStoreTest, AddDeleteAndImportChangeOnlyTheCurrentRoom) {
    TglbDataModule module({}, &resources_);
    DataModuleRoomConfigStore store(module);

    EXPECT_EQ(RoomComputerNames(store), std::vector<std::string>{"PC01"});
    // The name is trimmed before it is stored, and the trimmed name is what comes back for the
    // list.
    EXPECT_EQ(AddRoomComputer(store, " PC02 ", "00-11-22-33-44-55"), "PC02");
    DeleteRoomComputers(store, {"PC01"});
    EXPECT_EQ(RoomComputerNames(store), std::vector<std::string>{"PC02"});

    // Only PC03 names room R1; the PC09 row for R9 is skipped, so the import counts 1 and the
    // callback sees only PC03.
    root().WriteFile("import.csv", "PC;Raum;MAC\r\nPC03;R1;aa-bb\r\nPC09;R9;cc\r\n");
    const std::string csv = root().Path("import.csv");
    std::vector<std::string> shown;
    EXPECT_EQ(ImportRoomComputerFile(store, csv, [&](const std::string& name) { shown.push_back(name); }), 1);
    EXPECT_EQ(shown, std::vector<std::string>{"PC03"});
    // PC02 stays in place and the imported PC03 follows it.
    EXPECT_EQ(RoomComputerNames(store), (std::vector<std::string>{"PC02", "PC03"}));

    const std::string saved = Saved();
    EXPECT_NE(saved.find("PC03"), std::string::npos);
    EXPECT_EQ(saved.find("PC01"), std::string::npos);
    EXPECT_NE(saved.find("OTHER"), std::string::npos);  // the other room keeps its computer
    // The row for another room was not saved anywhere.
    EXPECT_EQ(saved.find("PC09"), std::string::npos);
}

TEST_F(DataModuleRoomConfigStoreTest, SelectionIsTheCurrentRoomsAndIsSaved) {
    TglbDataModule module({}, &resources_);
    DataModuleRoomConfigStore store(module);
    // The configuration from SetUp has no Selection element, so the current room starts
    // unselected.
    EXPECT_FALSE(store.GetRoomSelection());
    ASSERT_TRUE(store.SetRoomSelection(true));
    EXPECT_TRUE(store.GetRoomSelection());
    // Setting the selection rewrites the file at once, with the value stored as 1.
    EXPECT_NE(Saved().find("<Selection>1</Selection>"), std::string::npos);
}

}  // namespace
