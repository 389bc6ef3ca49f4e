/*
 * Checks how a 64-bit version made of four 16-bit fields is shown as text, and which files report
 * one. The running program's own file does, matching kProgramVersion, while another program, an
 * empty name, a missing file or an overlong name give 0.
 */
#include "configeditor/startup/FileVersion.h"

#include "base/Paths.h"
#include "base/ProgramVersion.h"

#include <gtest/gtest.h>

namespace {

TEST(FileVersion, TextShowsMajorMinorAndRelease) {
    struct Case {
        uint64_t version;
        const char* text;
    };
    const Case cases[] = {
        {0, "0.0 (0)"},
        {0x0002000300040005ull, "2.3 (4)"},
        {0xFFFFFFFFFFFFFFFFull, "65535.65535 (65535)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VersionText(c.version), c.text);
}

TEST(FileVersion, OnlyTheRunningProgramHasAVersion) {
    const uint64_t own = ModuleVersionOf();
    // The top 16 bits hold the major number and the next 16 the minor one.
    EXPECT_EQ(own >> 48, kProgramVersion[0]);
    EXPECT_EQ((own >> 32) & 0xFFFF, kProgramVersion[1]);
    EXPECT_EQ(FileVersionOf(ModuleFileName()), own);
    EXPECT_EQ(VersionText(own), std::to_string(kProgramVersion[0]) + "." + std::to_string(kProgramVersion[1]) + " (" +
                                    std::to_string(kProgramVersion[2]) + ")");
    EXPECT_EQ(FileVersionOf("/bin/sh"), 0u);
    EXPECT_EQ(VersionText(FileVersionOf("/bin/sh")), "0.0 (0)");
    EXPECT_EQ(FileVersionOf(""), 0u);
    EXPECT_EQ(FileVersionOf("/fehlt/nirgends"), 0u);
    // A 2000-character name gives 0 instead of failing.
    EXPECT_EQ(ModuleVersionOf(std::string(2000, 'x')), 0u);
}

}  // namespace
