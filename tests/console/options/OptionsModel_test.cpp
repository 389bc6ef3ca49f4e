// The options' widget-free parts: the class lock accessors by lock type and
// the stored form of a chosen store folder.
#include "console/options/ClassLocks.h"
#include "console/options/OptionsModel.h"

#include "schooldata/KemXml.h"
#include "schooldata/XmlTools.h"
#include "tests/console/mainwindow/MainCommandsFakes.h"

#include <gtest/gtest.h>

namespace {

class ClassLocksTest : public orvtest::MainCommandsFixture {};

TEST_F(ClassLocksTest, LocksReadTheClassElseTheSystemAndWriteTheClassOnly) {
    // The class turns the printer lock off with "0" and sets UseProtect to "ja"; the system turns
    // the PC and printer locks on.
    AddSchool("s", "Gym", {{"5a", {}, "            <PrinterProtect>0</PrinterProtect><UseProtect>ja</UseProtect>\r\n"}});
    StartWith("", "<PcProtect>1</PcProtect><PrinterProtect>1</PrinterProtect>");
    ASSERT_TRUE(glbKemXml->GetSchule("Gym") && glbKemXml->SelectKlasse("5a"));
    struct Case {
        int type;
        bool classLock;
        bool systemDefault;
    };
    // Worked through: type 1 finds nothing in the class and falls back to the system's "1", so it
    // is true; type 2 is false for the class because the class's "0" wins, while its system
    // default is true.
    const Case cases[] = {{0, false, false}, {1, true, true}, {2, false, true}, {3, false, false},
                          {6, false, false}, {7, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(GetClassLock(c.type), c.classLock) << c.type;
        EXPECT_EQ(GetSystemLockDefault(c.type), c.systemDefault) << c.type;
    }
    EXPECT_TRUE(GetClassUseProtect());
    // Type 3 is written as the class's SoundProtect; the system node keeps no SoundProtect.
    SetClassLock(3, true);
    SetClassLock(7, true);
    EXPECT_TRUE(XmlReadBool(glbKemXml->CurrentKlasse(), "SoundProtect", false));
    EXPECT_FALSE(XmlReadBool(GetSystemConfigNode(), "SoundProtect", false));
    // "-" proves the element is absent: neither write put PcProtect into the class.
    EXPECT_EQ(XmlReadString(glbKemXml->CurrentKlasse(), "PcProtect", "-"), "-");
}

TEST_F(ClassLocksTest, SaveWithoutAClassFails) {
    AddSchool("s", "Gym", {{"5a", {}, ""}});
    // No class is selected here, so the options loaded cannot be saved.
    StartWith();
    EXPECT_FALSE(SaveOptions(LoadOptions()));
}

TEST(OptionsModel, StoreFolderIsKeptBelowTheRootWithBackslashes) {
    struct Case {
        const char* chosen;
        const char* stored;  // nullptr: refused
    };
    // Empty and "." segments and a trailing separator are dropped; a leading separator, or ".."
    // that climbs above the root, is refused; umlauts, spaces and "#" stay as given.
    const Case cases[] = {
        {"Kurse/Mathe", "Kurse\\Mathe"},
        {"Kurse\\Mathe\\5a", "Kurse\\Mathe\\5a"},
        {"Kurse//Mathe/./", "Kurse\\Mathe"},
        {"", ""},
        {"Mathe ÄÖÜ #1", "Mathe ÄÖÜ #1"},
        {"/Kurse", nullptr},
        {"\\Kurse", nullptr},
        {"Kurse/../..", nullptr},
        {"..", nullptr},
    };
    for (const Case& c : cases) {
        const auto stored = StoreFolderSetting(c.chosen);
        EXPECT_EQ(stored.has_value(), c.stored != nullptr) << c.chosen;
        // The stored text is compared only when both sides have one; a mismatch in presence is
        // already reported above.
        if (stored && c.stored) {
            EXPECT_EQ(*stored, c.stored);
        }
    }
}

}  // namespace
