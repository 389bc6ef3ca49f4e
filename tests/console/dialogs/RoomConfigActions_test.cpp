/*
 * Tests the room-configuration actions against a fake store that records adds, deletes, saves and
 * reader calls, and serves the files it pretends to read. A RecordingMessageBoxes created in each
 * test collects the boxes shown, without being passed to the actions. The actions list names, add
 * one trimmed computer, delete several, import parsed NAME=MAC lines, and import a file whose
 * extension picks the reader.
 */
#include "console/dialogs/RoomConfigActions.h"

#include "tests/support/FakeRoomConfigStore.h"
#include "tests/support/RecordingMessageBoxes.h"

#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::string>;

struct Shown {
    std::string caption;
    std::string text;
};

// Also asserts that every box carried kMbOk alone, so any question box fails the test.
std::vector<Shown> BoxesOf(const orvtest::RecordingMessageBoxes& boxes) {
    std::vector<Shown> shown;
    for (const MessageBoxRequest& request : boxes.Shown()) {
        EXPECT_EQ(request.flags, kMbOk);
        shown.push_back({request.caption, request.text});
    }
    return shown;
}

TEST(RoomConfigActions, ListsTheRoomsComputersSkippingEmptyNames) {
    orvtest::FakeRoomConfigStore store;
    store.computers = {{"PC01", ""}, {"", ""}, {"PC02", ""}};
    EXPECT_EQ(RoomComputerNames(store), (Names{"PC01", "PC02"}));
}

TEST(RoomConfigActions, AddingTrimsTheNameAndSaves) {
    struct Case {
        const char* given;
        const char* shown;
        size_t computers;
    };
    // Blank or spaces-only names give an empty result with no add and no save; the save count
    // equals the number of computers added.
    const Case cases[] = {{"  pc1 ", "pc1", 1}, {"", "", 0}, {"   ", "", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        orvtest::FakeRoomConfigStore store;
        EXPECT_EQ(AddRoomComputer(store, c.given, ""), c.shown);
        EXPECT_EQ(store.computers.size(), c.computers);
        EXPECT_EQ(store.saves, static_cast<int>(c.computers));
    }
}

TEST(RoomConfigActions, AddingAComputerThatIsThereAlreadyKeepsItOnceAndShowsIt) {
    orvtest::FakeRoomConfigStore store;
    store.computers = {{"PC01", "AA"}};
    // The existing PC01 matches case-insensitively. The typed spelling comes back for display,
    // while the stored entry and its MAC AA stay as they were.
    EXPECT_EQ(AddRoomComputer(store, "pc01", "BB"), "pc01");
    ASSERT_EQ(store.computers.size(), 1u);
    EXPECT_EQ(store.computers[0].macText, "AA");
}

TEST(RoomConfigActions, FailedAddShowsNothing) {
    orvtest::FakeRoomConfigStore store;
    // When the store's add fails, the empty result tells the dialog to list nothing.
    store.failAdd = true;
    EXPECT_EQ(AddRoomComputer(store, "PC01", ""), "");
}

TEST(RoomConfigActions, DeletingRemovesEachThenSaves) {
    orvtest::FakeRoomConfigStore store;
    store.computers = {{"PC01", ""}, {"PC02", ""}, {"PC03", ""}};
    DeleteRoomComputers(store, {"PC01", "PC03"});
    EXPECT_EQ(RoomComputerNames(store), Names{"PC02"});
    EXPECT_EQ(store.deleted, (Names{"PC01", "PC03"}));
    EXPECT_EQ(store.saves, 3);
}

TEST(RoomConfigActions, ImportTellsHowManyComputersWereImported) {
    struct Case {
        const char* name;
        Names lines;
        int result;
        Shown box;
        Names added;
    };
    // The box depends on the count: zero warns, one names the computer, more give the number.
    // Spaces around a name are trimmed, and a line without = still adds its computer.
    const Case cases[] = {
        {"none", {}, 0, {"Warnung", "Diesem Lehrer-PC wurden keine Schüler-PC's zugewiesen.\r\nEs wurde kein PC importiert."}, {}},
        {"one", {"PC07=00-11-22-33-44-55"}, 1, {"Information", "Ein PC (PC07) importiert."}, {"PC07"}},
        {"three", {"A=1", " B =2", "C"}, 3, {"Information", "3 PC's importiert."}, {"A", "B", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orvtest::FakeRoomConfigStore store;
        orvtest::RecordingMessageBoxes boxes;
        Names added;
        EXPECT_EQ(ImportComputers(store, c.lines, [&](const std::string& name) { added.push_back(name); }), c.result);
        const std::vector<Shown> shown = BoxesOf(boxes);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, c.box.caption);
        EXPECT_EQ(shown[0].text, c.box.text);
        EXPECT_EQ(added, c.added);
    }
}

TEST(RoomConfigActions, ImportKeepsTheMacListOfEachLine) {
    orvtest::FakeRoomConfigStore store;
    orvtest::RecordingMessageBoxes boxes;
    // Everything after the = is kept as one MAC text, comma included.
    ImportComputers(store, {"PC01=00-11-22-33-44-55,66-77-88-99-AA-BB"}, {});
    ASSERT_EQ(store.computers.size(), 1u);
    EXPECT_EQ(store.computers[0].macText, "00-11-22-33-44-55,66-77-88-99-AA-BB");
}

TEST(RoomConfigActions, ImportThatThrowsGivesMinusOneWithoutTheCountBox) {
    orvtest::FakeRoomConfigStore store;
    store.throwOnAdd = true;
    orvtest::RecordingMessageBoxes boxes;
    // An exception during add gives -1, and the count box is skipped.
    EXPECT_EQ(ImportComputers(store, {"PC01"}, {}), -1);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST(RoomConfigActions, TheExtensionChoosesTheReader) {
    struct Case {
        const char* path;
        const char* reader;  // "" when none is asked
        int result;
    };
    // The extension is matched regardless of case and picks the ini or csv reader, called with the
    // full path. A .txt file, or a dot only in a folder name, reaches no reader and yields -1 with
    // the read error.
    const Case cases[] = {
        {"/x/raum.ini", "ini /x/raum.ini", 1},
        {"/x/RAUM.INI", "ini /x/RAUM.INI", 1},
        {"/x/raum.Csv", "csv /x/raum.Csv", 1},
        {"/x/raum.txt", "", -1},
        {"/x.ini/raum", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        orvtest::FakeRoomConfigStore store;
        // Each fake file reports one computer, so a successful read returns 1.
        store.files[c.path] = {1, {"PC01="}};
        orvtest::RecordingMessageBoxes boxes;
        EXPECT_EQ(ImportRoomComputerFile(store, c.path, {}), c.result);
        EXPECT_EQ(store.readers, c.reader[0] == '\0' ? Names{} : Names{c.reader});
        const std::vector<Shown> shown = BoxesOf(boxes);
        ASSERT_EQ(shown.size(), 1u);
        if (c.result < 0) {
            EXPECT_EQ(shown[0].caption, "Fehler");
            EXPECT_EQ(shown[0].text, "Die Datei konnte nicht gelesen werden.");
        } else {
            EXPECT_EQ(shown[0].caption, "Information");
        }
    }
}

TEST(RoomConfigActions, UnreadableFileShowsTheReadErrorAndAddsNothing) {
    orvtest::FakeRoomConfigStore store;
    orvtest::RecordingMessageBoxes boxes;
    // A path the fake store does not know reads as a failure: -1, nothing added, and one error
    // box.
    EXPECT_EQ(ImportRoomComputerFile(store, "/x/missing.csv", {}), -1);
    EXPECT_TRUE(store.computers.empty());
    const std::vector<Shown> shown = BoxesOf(boxes);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Die Datei konnte nicht gelesen werden.");
}

TEST(RoomConfigActions, FileWithoutComputersOfThisRoomWarns) {
    orvtest::FakeRoomConfigStore store;
    // A readable file with no computers for this room returns 0 and warns instead of informing.
    store.files["/x/raum.csv"] = {0, {}};
    orvtest::RecordingMessageBoxes boxes;
    EXPECT_EQ(ImportRoomComputerFile(store, "/x/raum.csv", {}), 0);
    const std::vector<Shown> shown = BoxesOf(boxes);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Warnung");
}

}  // namespace
