/*
 * Tests the settings catalogue. A setting is found by its prefixed name and read through a chain
 * of places: class, school, the per-program settings file and the system configuration, then its
 * default. The first place holding the element decides, even when that element is empty. A
 * SettingScope from a TKemXml with a school and class selected puts the class, school and room
 * nodes in reach, and reads without a scope pass those places over. Writes go to the settings file
 * or the system configuration, and once saved they must give exactly the compared bytes.
 */
#include "schooldata/SettingsCatalogue.h"

#include "schooldata/ConfigFiles.h"
#include "schooldata/KemXml.h"
#include "schooldata/XmlTools.h"
#include "tests/support/SchoolFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

namespace {

class SettingsCatalogueTest : public orvtest::SchoolFixture {
protected:
    // Class "K" of school "Schule" holds classXml, the school schoolXml; the
    // two configuration documents hold the given Config elements.
    void Open(const std::string& classXml, const std::string& schoolXml, const std::string& localXml,
              const std::string& systemXml) {
        // Open drops the previous TKemXml and loaded configurations first, so it may be called
        // again within a test.
        kem_.reset();
        ReleaseConfigs();
        AddSchool("S", "Schule", {{"K", {}, classXml}}, schoolXml);
        WriteSettings(localXml);
        WriteSystemConfig(systemXml);
        ASSERT_TRUE(LoadConfigs());
        kem_ = std::make_unique<TKemXml>();
        // The class can only be selected after its school, so the scope covers class K of school
        // Schule.
        ASSERT_TRUE(kem_->GetSchule("Schule"));
        ASSERT_TRUE(kem_->SelectKlasse("K"));
    }
    SettingScope Scope() { return kem_->CurrentSettingScope(); }
    void TearDown() override {
        kem_.reset();
        SchoolFixture::TearDown();
    }

private:
    std::unique_ptr<TKemXml> kem_;
};

// Read in binary so the CRLF line ends are compared byte for byte.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The full prefixed name is needed, so "PcProtect" alone is unknown. Lock index 1 is the class
// PcProtect and 6 the system InetProtect, while class index 7 and system index 0 give null.
TEST(SettingsCatalogue, EveryEntryIsFoundByItsNameAndNoOtherNameIsKnown) {
    for (const Setting& setting : SettingCatalogue()) EXPECT_EQ(FindSetting(setting.name), &setting) << setting.name;
    EXPECT_EQ(FindSetting("System/NoSuchSetting"), nullptr);
    EXPECT_EQ(FindSetting("PcProtect"), nullptr);
    EXPECT_EQ(ClassLockSetting(1)->name, "Klasse/PcProtect");
    EXPECT_EQ(SystemLockSetting(6)->name, "System/InetProtect");
    EXPECT_EQ(ClassLockSetting(7), nullptr);
    EXPECT_EQ(SystemLockSetting(0), nullptr);
}

// The class holds an empty PcProtect and an empty Server, the school a Server text, the settings
// file AutoAskName and the server, and the system configuration two protections.
TEST_F(SettingsCatalogueTest, SettingsBoundByNameFollowTheirChains) {
    Open("<PcProtect/>\r\n<Config><WebWeaver><Server></Server></WebWeaver></Config>\r\n",
         "<Config><WebWeaver><Server>schule.example</Server></WebWeaver></Config>\r\n",
         "<AutoAskName>1</AutoAskName>\r\n<WebWeaverServer>programm.example</WebWeaverServer>\r\n",
         "<PcProtect>1</PcProtect>\r\n<SoundProtect>1</SoundProtect>\r\n");
    struct Case {
        const char* name;
        const char* expected;  // as text: "1"/"0" for a Bool
    };
    const Case cases[] = {
        {"Klasse/PcProtect", "0"},     // the class's empty element decides
        {"Klasse/SoundProtect", "1"},  // no class element: the system configuration
        {"Klasse/USBProtect", "0"},    // nowhere: the default
        {"Klasse/AutoAskName", "1"},   // the per-program setting
        {"Klasse/Config/WebWeaver/Server", "schule.example"},  // an empty text passes on
        {"Schule/Config/WebWeaver/User", ""},
        {"Local/WebWeaverServer", "programm.example"},
        {"System/PcProtect", "1"},
    };
    const SettingScope scope = Scope();
    for (const Case& c : cases) {
        const Setting* setting = FindSetting(c.name);
        ASSERT_NE(setting, nullptr) << c.name;
        // A Bool is turned into "1" or "0" so one table can check both types.
        const std::string value = setting->type == SettingType::Bool ? (ReadSettingBool(*setting, scope) ? "1" : "0")
                                                                     : ReadSettingText(*setting, scope);
        EXPECT_EQ(value, c.expected) << c.name;
    }
}

// Without a scope the class's 0 is passed over and the settings file's 1 is read. The class write
// finds no class, so nothing exists afterwards.
TEST_F(SettingsCatalogueTest, APlaceOutOfScopeIsPassedOver) {
    Open("<AutoAskName>0</AutoAskName>\r\n", "", "<AutoAskName>1</AutoAskName>\r\n", "");
    EXPECT_FALSE(ReadSettingBool(settings::ClassAutoAskName, Scope()));
    EXPECT_TRUE(ReadSettingBool(settings::ClassAutoAskName));
    EXPECT_EQ(ReadSettingText(settings::ClassTfKServer), "");
    WriteSettingBool(settings::ClassUseProtect, true);  // no class: nothing to write to
    EXPECT_FALSE(SettingExists(settings::ClassUseProtect, Scope()));
}

TEST_F(SettingsCatalogueTest, MissingElementsReadTheirDefaultsAndEmptyTextsStayEmpty) {
    Open("", "", "<ScreenShowW>800</ScreenShowW>\r\n<ClassStyle>x</ClassStyle>\r\n",
         "<AdvertiseIP></AdvertiseIP>\r\n<Room><Comment></Comment></Room>\r\n");
    EXPECT_EQ(ReadSettingInt(settings::ScreenShowW), 800);
    EXPECT_EQ(ReadSettingInt(settings::ScreenShowH), 240);
    EXPECT_EQ(ReadSettingInt(settings::MosaikShowW), 640);
    EXPECT_EQ(ReadSettingInt(settings::ScreenShowInterval), 3000);
    // "x" is not a number, so the default 1 is read.
    EXPECT_EQ(ReadSettingInt(settings::ClassStyle), 1);  // not a number: the default
    EXPECT_EQ(ReadSettingInt(settings::KvPosX), 10);
    EXPECT_EQ(ReadSettingInt(settings::KvSize), 32);
    EXPECT_EQ(ReadSettingInt(settings::AdvertisePort), 4875);
    // The empty AdvertiseIP element decides, so the text stays empty instead of taking a default.
    EXPECT_EQ(ReadSettingText(settings::AdvertiseIP), "");
    EXPECT_EQ(ReadSettingText(settings::ScreenStreamIP), "255.255.255.255");
    EXPECT_EQ(ReadSettingTextOr(settings::Raum, "R101"), "R101");

    const IXMLNode room = XmlFindPath(SystemConfigRoot(), "Config/Room");
    ASSERT_TRUE(room);
    // With the room in scope its empty Comment is read. Without it the default "0" is read, as
    // GetRoomComment gives for a room with no Comment.
    EXPECT_EQ(ReadSettingText(settings::RoomComment, SettingScope{{}, {}, room}), "");
    EXPECT_EQ(ReadSettingText(settings::RoomComment), "0");  // no room in scope
    EXPECT_EQ(ReadSettingInt(settings::RoomSelection, SettingScope{{}, {}, room}), 0);
}

// KvPosX lands in the system configuration, and the other three in the settings file. Elements are
// indented two spaces per level with CRLF, and the umlaut is one byte, matching the single-byte
// encoding in the header.
TEST_F(SettingsCatalogueTest, WritesStoreTheBytesThatTheFilesAlwaysHeld) {
    Open("", "", "", "");
    WriteSettingInt(settings::KvPosX, -12);
    WriteSettingBool(settings::SmallUserIcons, true);
    WriteSettingText(settings::WebWeaverUser, "Müller");
    WriteSettingInt(settings::LastWidth, 1024);
    ASSERT_TRUE(SaveSystemConfig());
    ASSERT_TRUE(SaveConfig());
    EXPECT_EQ(FileBytes(SystemConfigPath()),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Root>\r\n  <Config>\r\n"
              "    <KvPosX>-12</KvPosX>\r\n  </Config>\r\n</Root>\r\n");
    EXPECT_EQ(FileBytes(SettingsPath()),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Root>\r\n  <Config>\r\n"
              "    <SmallUserIcons>1</SmallUserIcons>\r\n    <WebWeaverUser>M\xFCller</WebWeaverUser>\r\n"
              "    <LastWidth>1024</LastWidth>\r\n  </Config>\r\n</Root>\r\n");
}

}  // namespace
