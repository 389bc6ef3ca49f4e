/*
 * Checks every command builder against the literal wire text it must produce. A change in element
 * name, attribute order, value encoding or omitted attributes therefore fails here. Each case
 * pairs a label for failure messages with the built string and the expected text, and one loop
 * compares them all.
 */
#include "classroom/KemCmdBuilders.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    // what names the case in the failure message, since the cases share one loop.
    const char* what;
    std::string built;
    const char* wire;
};

// The block holds a zero byte and 0xFF, so the data must be encoded as raw bytes of the given
// length rather than as a C string.
const unsigned char kBlock[] = {0x00, 0x01, 0xFF};

TEST(KemCmdBuilders, EveryBuilderWritesItsExactWireText) {
    // An empty text gives a self-closing element with no body. Builders without attributes write
    // "<Name />" with a space before the slash. Text is encoded from Windows-1252, as the "Grüße"
    // case shows.
    const Case cases[] = {
        {"ping", BuildPingCmd(30), R"(<Ping pingtime="MzA="/>)"},
        {"pong", BuildPongCmd(), "<Pong />"},
        {"get identify", BuildGetIdentifyCmd(true), R"(<GetIdentify force="MQ=="/>)"},
        {"identify accept", BuildIdentifyAcceptCmd("Anmeldung von Anna Meier erfolgreich.", 5),
         R"(<Identify identified="MQ==" timeout="NQ==">QW5tZWxkdW5nIHZvbiBBbm5hIE1laWVyIGVyZm9sZ3JlaWNoLg==</Identify>)"},
        {"identify reject without text", BuildIdentifyRejectCmd("", 0), R"(<Identify identified="MA==" timeout="MA=="/>)"},
        {"identify text in Windows-1252", BuildIdentifyCmd("Grüße", -1, true),
         R"(<Identify identified="MQ==" timeout="LTE=">R3L832U=</Identify>)"},
        {"block pc", BuildBlockPcCmd(true, ""), R"(<BlockPc block="MQ=="/>)"},
        {"block printer", BuildBlockPrinterCmd(false, ""), R"(<BlockPrinter block="MA=="/>)"},
        {"block sound", BuildBlockSoundCmd(true, ""), R"(<BlockSound block="MQ=="/>)"},
        {"block cd", BuildBlockCDCmd(true, ""), R"(<BlockCD block="MQ=="/>)"},
        {"block usb", BuildBlockUSBCmd(true, ""), R"(<BlockUSB block="MQ=="/>)"},
        {"block internet", BuildBlockInternetCmd(false, ""), R"(<BlockInternet block="MA=="/>)"},
        {"block exam", BuildBlockKlausurCmd(true, ""), R"(<BlockKlausur block="MQ=="/>)"},
        {"block with text", BuildBlockCmd("BlockPc", true, "abc"), R"(<BlockPc block="MQ==">YWJj</BlockPc>)"},
        {"set block", BuildSetBlockCmd(true, false, true, false, true, false, true),
         R"(<SetBlock pc="MQ==" sound="MA==" inet="MQ==" cd="MA==" usb="MQ==" printer="MA==" klausur="MQ=="/>)"},
        {"set block short", BuildSetBlockShortCmd(false, true, false),
         R"(<SetBlock pc="MA==" sound="MQ==" inet="MA=="/>)"},
        {"get block", BuildGetBlockCmd(), "<GetBlock />"},
        {"shutdown", BuildShutdownCmd("Der PC wird jetzt ausgeschaltet!", 5, false),
         R"(<Shutdown timeout="NQ==" force="MA==">RGVyIFBDIHdpcmQgamV0enQgYXVzZ2VzY2hhbHRldCE=</Shutdown>)"},
        {"reboot without text", BuildRebootCmd("", 5, true), R"(<Reboot timeout="NQ==" force="MQ=="/>)"},
        {"open share", BuildOpenShareCmd("\\\\LEHRER\\OrvVandelTausch", "OrvVandelTausch.lnk"),
         R"(<OpenShare remote="XFxMRUhSRVJcT3J2VmFuZGVsVGF1c2No" lnk="T3J2VmFuZGVsVGF1c2NoLmxuaw=="/>)"},
        {"open share leaves empty values out", BuildOpenShareCmd("", "OrvVandelTausch.lnk"),
         R"(<OpenShare lnk="T3J2VmFuZGVsVGF1c2NoLmxuaw=="/>)"},
        {"close share", BuildCloseShareCmd(), "<CloseShare />"},
        {"clear data partition", BuildClearDataPartitionCmd(0), R"(<ClearDataPartition flags="MA=="/>)"},
        {"list file", BuildListFileCmd("{HOME}\\*.*", ""), R"(<ListFile mask="e0hPTUV9XCouKg=="/>)"},
        {"read file, neither flag", BuildReadFileCmd("C:\\a.txt", "", false, 0, 32768, false),
         R"(<ReadFile from="QzpcYS50eHQ=" pos="MA==" count="MzI3Njg="/>)"},
        {"read file, both flags last", BuildReadFileCmd("C:\\a.txt", "{HOME}\\KEM-Dateiaustausch\\a.txt", true,
                                                         1099511627776, 7, true),
         R"(<ReadFile from="QzpcYS50eHQ=" to="e0hPTUV9XEtFTS1EYXRlaWF1c3RhdXNjaFxhLnR4dA==" pos="MTA5OTUxMTYyNzc3Ng==" count="Nw==" pack="MQ==" del="MQ=="/>)"},
        {"write file with data", BuildWriteFileCmd("C:\\a.txt", "{HOME}\\KEM-Dateiaustausch\\a.txt", false, 0, 1234,
                                                   kBlock, 3),
         R"(<WriteFile from="QzpcYS50eHQ=" to="e0hPTUV9XEtFTS1EYXRlaWF1c3RhdXNjaFxhLnR4dA==" pos="MA==" size="MTIzNA==">AAH/</WriteFile>)"},
        {"write file, empty block, unpack", BuildWriteFileCmd("C:\\a.txt", "", true, 1234, 1234, nullptr, 0),
         R"(<WriteFile from="QzpcYS50eHQ=" pos="MTIzNA==" size="MTIzNA==" unpack="MQ=="/>)"},
    };
    // The shutdown and reboot cases show the force flag follows timeout, and OpenShare leaves out
    // an empty remote. ReadFile leaves out an empty to and writes pack and del after count only
    // when set. WriteFile writes unpack only when true and a body only when there is data.
    for (const Case& c : cases) {
        EXPECT_EQ(c.built, c.wire) << c.what;
    }
}

}  // namespace
