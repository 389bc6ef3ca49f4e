// The wire texts of the teacher's commands to students that the builders'
// and the stream commands' tables do not pin yet, built with the values that
// the commands really send.

#include "classroom/KemCmdBuilders.h"
#include "classroom/ScreenShots.h"
#include "classroom/UserCommands.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(UserCommandWire, CommandsAsSentCarryTheirExactBase64Values) {
    struct Case {
        const char* what;
        std::string built;
        const char* wire;
    };
    const Case cases[] = {
        {"reboot with its text", BuildRebootCmd(kRebootText, kPowerTimeoutSec, kPowerForce),
         R"(<Reboot timeout="NQ==" force="MA==">RGVyIFBDIHdpcmQgamV0enQgbmV1IGdlc3RhcnRldCE=</Reboot>)"},
        {"shutdown with its text", BuildShutdownCmd(kShutdownText, kPowerTimeoutSec, kPowerForce),
         R"(<Shutdown timeout="NQ==" force="MA==">RGVyIFBDIHdpcmQgamV0enQgYXVzZ2VzY2hhbHRldCE=</Shutdown>)"},
        {"clear data partition with its flags", BuildClearDataPartitionCmd(kClearDataPartitionFlags),
         R"(<ClearDataPartition flags="MA=="/>)"},
        {"screen released before the names are asked", BuildBlockPcCmd(false, ""), R"(<BlockPc block="MA=="/>)"},
        {"names asked without force", BuildGetIdentifyCmd(false), R"(<GetIdentify force="MA=="/>)"},
        {"first block of a new screenshot", BuildGetScreenCmd(320, 240),
         R"(<GetScreen id="MA==" w="MzIw" h="MjQw" pos="LTE=" count="MzI3Njg="/>)"},
        {"next block of a screenshot", BuildGetScreenNextCmd(7, 65536, kScreenBlockSize),
         R"(<GetScreen id="Nw==" pos="NjU1MzY=" count="MzI3Njg="/>)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.wire, c.built) << c.what;
    }
}

}  // namespace
