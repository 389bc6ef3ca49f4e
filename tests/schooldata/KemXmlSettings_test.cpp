/*
 * Tests how TKemXml picks each class setting from the selected class's XML, the school's XML, the
 * per-program settings and, for locks, the system configuration. Each case calls Open, which
 * rebuilds school "Schule" with class K, rewrites both configuration files, reloads them and
 * selects K before the getter runs. Nested turns one case value into XML at a given path, so one
 * table can place a value at each level or leave that level out. The setter tests read the written
 * XML back to see which levels a write reaches.
 */
#include "schooldata/KemXml.h"

#include "schooldata/ConfigFiles.h"
#include "schooldata/XmlTools.h"
#include "tests/support/SchoolFixture.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using orvtest::ClassSpec;

// An element path "A/B" with its value as nested XML; nullopt: absent.
std::string Nested(const std::string& path, const std::optional<std::string>& value) {
    // nullopt returns no text, so that level lacks the element; an empty string still yields an
    // empty element, which the cases treat as different from absent.
    if (!value)
        return "";
    std::string open;
    std::string close;
    size_t from = 0;
    // The `<=` lets the last step run: for "Config/UseTfK" (13 chars), from goes 0, 7, 14, giving
    // "<Config><UseTfK>v</UseTfK></Config>" plus CRLF.
    while (from <= path.size()) {
        size_t slash = path.find('/', from);
        if (slash == std::string::npos)
            slash = path.size();
        const std::string step = path.substr(from, slash - from);
        open += "<" + step + ">";
        // Each closing tag is prepended, so the tags close in the reverse order of opening.
        close = "</" + step + ">" + close;
        from = slash + 1;
    }
    return open + *value + close + "\r\n";
}

class KemXmlSettingsTest : public orvtest::SchoolFixture {
protected:
    // A school "Schule" with class "K"; the given settings in class, school,
    // per-program settings and system configuration; class K selected.
    void Open(const std::string& classXml, const std::string& schoolXml, const std::string& programXml,
              const std::string& systemXml = "") {
        // The previous instance is dropped before the configs are released and the files
        // rewritten, which lets a test call Open more than once.
        kem_.reset();
        ReleaseConfigs();
        AddSchool("S", "Schule", {{"K", {}, classXml}}, schoolXml);
        WriteSettings(programXml);
        WriteSystemConfig(systemXml);
        ASSERT_TRUE(LoadConfigs());
        kem_ = std::make_unique<TKemXml>();
        ASSERT_TRUE(kem_->GetSchule("Schule"));
        ASSERT_TRUE(kem_->SelectKlasse("K"));
    }
    TKemXml& kem() { return *kem_; }
    void TearDown() override {
        // The TKemXml instance goes before the fixture's own teardown runs.
        kem_.reset();
        SchoolFixture::TearDown();
    }

private:
    std::unique_ptr<TKemXml> kem_;
};

TEST_F(KemXmlSettingsTest, BooleanSettingComesFromTheFirstPlaceThatHasIt) {
    struct Case {
        std::optional<std::string> klasse, schule, program;
        bool expected;
    };
    const std::optional<std::string> none;
    // The first level that has the element decides, even when its value is false or empty: {none,
    // "0", "1"} gives false, because the school's "0" hides the program's "1". The value "ja"
    // counts as true.
    const Case cases[] = {
        {none, none, none, false},  {none, none, "1", true},   {none, "1", "0", true},  {none, "0", "1", false},
        {"", "1", "1", false},      // an empty class element decides
        {"1", "0", "0", true},      {"0", "1", "1", false},    {"ja", none, none, true}, {none, "", "1", false},
    };
    for (const Case& c : cases) {
        // Each case runs against both boolean settings. Class and school use the nested Config
        // path, while the program settings use a flat key.
        for (auto [path, key, getter] :
             {std::tuple{"Config/UseWebWeaver", "UseWebWeaver", &TKemXml::GetUseWebWeaver},
              std::tuple{"Config/UseTfK", "UseTfK", &TKemXml::GetUseTfK}}) {
            Open(Nested(path, c.klasse), Nested(path, c.schule), Nested(key, c.program));
            EXPECT_EQ((kem().*getter)(), c.expected)
                << path << " class=" << c.klasse.value_or("-") << " school=" << c.schule.value_or("-")
                << " program=" << c.program.value_or("-");
        }
    }
}

TEST_F(KemXmlSettingsTest, TextSettingIsTheFirstNonEmptyValue) {
    struct Case {
        std::optional<std::string> klasse, schule, program;
        const char* expected;
    };
    const std::optional<std::string> none;
    // Unlike the booleans, empty text is skipped: {"", "", "p"} falls through both empty elements
    // to "p".
    const Case cases[] = {
        {none, none, none, ""}, {none, none, "p", "p"}, {"", "", "p", "p"}, {none, "s", "p", "s"},
        {"c", "s", "p", "c"},   {"", "s", none, "s"},
    };
    for (const Case& c : cases) {
        for (auto [path, key, getter] :
             {std::tuple{"Config/WebWeaver/Server", "WebWeaverServer", &TKemXml::GetWebWeaverServer},
              std::tuple{"Config/WebWeaver/User", "WebWeaverUser", &TKemXml::GetWebWeaverUser},
              std::tuple{"Config/TfK/Server", "TfKServer", &TKemXml::GetTfKServer}}) {
            Open(Nested(path, c.klasse), Nested(path, c.schule), Nested(key, c.program));
            EXPECT_EQ((kem().*getter)(), c.expected) << path;
        }
    }
}

TEST_F(KemXmlSettingsTest, WebWeaverFolderAndUseProtectHaveNoFallback) {
    // The value is present at the school, program and system levels, yet the getters read only the
    // class, so they give "" and false until the setters write to the class.
    Open("", Nested("Config/WebWeaver/Path", "school") + Nested("UseProtect", "1"),
         Nested("WebWeaverPath", "p") + Nested("UseProtect", "1"), Nested("UseProtect", "1"));
    EXPECT_EQ(kem().GetWebWeaverPath(), "");
    EXPECT_FALSE(kem().GetClassUseProtect());
    kem().SetWebWeaverPath("/Ordner");
    kem().SetClassUseProtect(true);
    EXPECT_EQ(kem().GetWebWeaverPath(), "/Ordner");
    EXPECT_TRUE(kem().GetClassUseProtect());
}

TEST_F(KemXmlSettingsTest, LockDefaultsFallBackToTheSystemConfiguration) {
    struct Case {
        int lockType;
        std::optional<std::string> klasse, system;
        bool expected;
    };
    const std::optional<std::string> none;
    // School and program always hold "1" here, yet case 1 gives false. Case 5's empty class
    // element beats the system's "1", and "yes" counts as true.
    const Case cases[] = {
        {1, none, none, false}, {2, none, "1", true}, {3, "0", "1", false},
        {4, "1", "0", true},    {5, "", "1", false},  {6, none, "yes", true},
    };
    for (const Case& c : cases) {
        const std::string key = LockSettingKey(c.lockType);
        // The school's value is no fallback for a lock.
        Open(Nested(key, c.klasse), Nested(key, "1"), Nested(key, "1"), Nested(key, c.system));
        EXPECT_EQ(kem().GetClassLock(key), c.expected) << key;
        // The system default is checked on its own as the system value run through XmlStrToBool,
        // and as false when that value is absent.
        EXPECT_EQ(GetSystemLockDefault(key), c.system && XmlStrToBool(*c.system)) << key;
    }
    EXPECT_STREQ(LockSettingKey(0), "");
    EXPECT_STREQ(LockSettingKey(7), "");
}

TEST_F(KemXmlSettingsTest, AutoAskNameFallsBackToThePerProgramSetting) {
    // The class has no element. The school's "0" is skipped and the program's "1" decides.
    Open("", Nested("AutoAskName", "0"), Nested("AutoAskName", "1"));
    EXPECT_TRUE(kem().GetClassAutoAskName());
    kem().SetClassAutoAskName(false);
    EXPECT_FALSE(kem().GetClassAutoAskName());
    // A class value wins over the program value.
    Open(Nested("AutoAskName", "1"), "", Nested("AutoAskName", "0"));
    EXPECT_TRUE(kem().GetClassAutoAskName());
}

TEST_F(KemXmlSettingsTest, ServerTextSeedsSchoolAndProgramTheFirstTime) {
    // The first non-empty server value is written to the class, the school and the program. Later
    // writes touch only the class. An empty write leaves an empty class element, and the getter
    // skips it and falls back to the school's value.
    Open("", "", "");
    kem().SetWebWeaverServer("ww.example");
    EXPECT_EQ(XmlReadString(kem().CurrentKlasse(), "Config/WebWeaver/Server", "-"), "ww.example");
    EXPECT_EQ(XmlReadString(kem().CurrentSchule(), "Config/WebWeaver/Server", "-"), "ww.example");
    EXPECT_EQ(XmlReadString(GetConfigNode(), "WebWeaverServer", "-"), "ww.example");
    kem().SetWebWeaverServer("other");  // the school and the program keep theirs
    EXPECT_EQ(XmlReadString(kem().CurrentSchule(), "Config/WebWeaver/Server", "-"), "ww.example");
    EXPECT_EQ(XmlReadString(GetConfigNode(), "WebWeaverServer", "-"), "ww.example");
    kem().SetWebWeaverServer("");  // only the class's element, emptied
    EXPECT_EQ(XmlReadString(kem().CurrentKlasse(), "Config/WebWeaver/Server", "-"), "");
    EXPECT_EQ(kem().GetWebWeaverServer(), "ww.example");

    Open("", "", "");
    // An empty first write seeds neither the school nor the program. The later user and TfK server
    // writes seed the program and the school, respectively.
    kem().SetWebWeaverServer("");
    EXPECT_FALSE(XmlPathExists(kem().CurrentSchule(), "Config/WebWeaver/Server"));
    EXPECT_EQ(XmlReadString(GetConfigNode(), "WebWeaverServer", "-"), "-");
    kem().SetWebWeaverUser("lehrer");
    kem().SetTfKServer("tfk");
    EXPECT_EQ(XmlReadString(GetConfigNode(), "WebWeaverUser", "-"), "lehrer");
    EXPECT_EQ(XmlReadString(kem().CurrentSchule(), "Config/TfK/Server", "-"), "tfk");
}

TEST_F(KemXmlSettingsTest, WithoutAClassTheSchoolAndProgramDecide) {
    Open("", Nested("Config/UseTfK", "1"), Nested("TfKServer", "p") + Nested("AutoAskName", "1"));
    // The school holds only class K, so this selection finds nothing, and the getters fall back to
    // the school and program values.
    kem().SelectKlasse("none");
    EXPECT_TRUE(kem().GetUseTfK());
    EXPECT_EQ(kem().GetTfKServer(), "p");
    EXPECT_TRUE(kem().GetClassAutoAskName());
    kem().SetUseTfK(false);  // nothing to write to
    EXPECT_TRUE(kem().GetUseTfK());
}

}  // namespace
