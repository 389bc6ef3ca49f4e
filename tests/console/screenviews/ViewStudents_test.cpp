// The views' settings in the program's settings document.
#include "console/screenviews/ViewStudents.h"

#include "schooldata/ConfigFiles.h"
#include "tests/support/SchoolFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each test writes its own settings file through SchoolFixture's WriteSettings and then loads it
// with LoadConfigs before reading anything.
class ViewStudentsTest : public orvtest::SchoolFixture {};

// Each view setting is read from the per-program settings and, written back
// with its value, leaves the file byte for byte as it was.
TEST_F(ViewStudentsTest, ViewSettingsRoundTripByteIdentical) {
    // One view setting, the tag name it has in the file, and the value written under that tag.
    struct Case {
        const Setting& setting;
        const char* stored;  // as the file holds it
        int32_t value;
    };
    // The negative X value -4 checks that a position left of the screen survives the read and the
    // write unchanged.
    const Case cases[] = {
        {settings::ScreenShowX, "ScreenShowX", -4},    {settings::ScreenShowY, "ScreenShowY", 7},
        {settings::ScreenShowW, "ScreenShowW", 800},   {settings::ScreenShowH, "ScreenShowH", 600},
        {settings::ScreenShowInterval, "ScreenShowInterval", 10000},
        {settings::MosaikShowX, "MosaikShowX", 30},    {settings::MosaikShowY, "MosaikShowY", 40},
        {settings::MosaikShowW, "MosaikShowW", 1024},  {settings::MosaikShowH, "MosaikShowH", 768},
    };
    // Each entry becomes one indented, CRLF-ended element, so the byte comparison also covers
    // indentation and line ends.
    std::string lines;
    for (const Case& c : cases)
        lines += std::string("    <") + c.stored + ">" + std::to_string(c.value) + "</" + c.stored + ">\r\n";
    WriteSettings(lines);
    // The snapshot is taken before loading, so it holds exactly the bytes WriteSettings produced.
    const std::string stored = root().ReadFile("data/OrvVandelL.xml");
    ASSERT_TRUE(LoadConfigs());
    const ScreenViewServices services = ListScreenViewServices({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const int32_t value = ReadViewSetting(services, c.setting);
        EXPECT_EQ(value, c.value);
        WriteViewSetting(services, c.setting, value);
    }
    ASSERT_TRUE(SaveConfig());
    EXPECT_EQ(root().ReadFile("data/OrvVandelL.xml"), stored);
}

// Only sizes and the interval are checked here; the X and Y positions have no expected default in
// this test.
TEST_F(ViewStudentsTest, MissingViewSettingsReadTheirDefaults) {
    WriteSettings("");
    ASSERT_TRUE(LoadConfigs());
    const ScreenViewServices services = ListScreenViewServices({});
    EXPECT_EQ(ReadViewSetting(services, settings::ScreenShowW), 320);
    EXPECT_EQ(ReadViewSetting(services, settings::ScreenShowH), 240);
    EXPECT_EQ(ReadViewSetting(services, settings::ScreenShowInterval), 3000);
    EXPECT_EQ(ReadViewSetting(services, settings::MosaikShowW), 640);
    EXPECT_EQ(ReadViewSetting(services, settings::MosaikShowH), 480);
}

}  // namespace
