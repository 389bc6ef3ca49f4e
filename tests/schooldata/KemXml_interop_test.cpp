// Files that the school data writes must stay readable by other XML tools
// (and by the Windows programs sharing the data folder); files written by
// those programs in Windows-1252 must load with the right characters.

#include "schooldata/KemXml.h"

#include "schooldata/ConfigFiles.h"
#include "schooldata/XmlTools.h"
#include "tests/support/OutsideTools.h"
#include "tests/support/SchoolFixture.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using orvtest::ClassSpec;

using orvtest::HasTool;
using orvtest::RunCommand;

// xmllint accepts the file, and Python reads the given attribute of the
// first element at xpath (ElementTree syntax).
void ExpectReadableByOtherTools(const std::string& path, const std::string& xpath, const std::string& attribute,
                                const std::string& expected) {
    int status = 0;
    std::string lint = RunCommand("xmllint --noout '" + path + "' 2>&1", status);
    EXPECT_EQ(status, 0) << path << ": " << lint;
    std::string script =
        "import sys, xml.etree.ElementTree as T\n"
        "r = T.parse(sys.argv[1]).getroot()\n"
        "e = r if sys.argv[2] == '.' else r.find(sys.argv[2])\n"
        "v = (e.get(sys.argv[3]) if sys.argv[3] else e.text) or ''\n"
        "sys.stdout.buffer.write(v.encode('utf-8'))\n";
    std::string python =
        RunCommand("python3 -c \"" + script + "\" '" + path + "' '" + xpath + "' '" + attribute + "' 2>&1", status);
    EXPECT_EQ(status, 0) << python;
    EXPECT_EQ(python, expected) << path;
}

class KemXmlInteropTest : public orvtest::SchoolFixture {
protected:
    void SetUp() override {
        SchoolFixture::SetUp();
        if (!HasTool("xmllint") || !HasTool("python3"))
            GTEST_SKIP() << "xmllint or python3 missing";
    }
};

TEST_F(KemXmlInteropTest, EverySchoolFileWrittenIsReadableByOtherTools) {
    const std::string file = AddSchool("S", "Schule Süd", {{"5a", {{"Anna", "Meier"}}, ""}});
    const std::string husk = AddSchoolFile(
        "Husk", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Root><Data><Schulen><Schule/>"
                "<Schule name=\"Zweite &amp; Co\"/></Schulen></Data></Root>\r\n");
    TKemXml kem;  // the scan rewrites the husk's file
    ExpectReadableByOtherTools(husk, "Data/Schulen/Schule", "name", "Zweite & Co");
    ASSERT_TRUE(kem.GetSchule("Schule Süd"));
    ASSERT_TRUE(kem.SelectKlasse("5a"));
    kem.SetWebWeaverServer("dav.schule.example");
    kem.SetClassLock("PcProtect", true);
    kem.SetTfKServer("10 €");
    ASSERT_TRUE(kem.AddMember("ŁukaszŻółć <\"'&>"));
    ExpectReadableByOtherTools(file, "Data/Schulen/Schule/Klassen/Klasse/Schueler[2]", "login",
                               "ŁukaszŻółć <\"'&>");
    ExpectReadableByOtherTools(file, "Data/Schulen/Schule/Klassen/Klasse/Config/WebWeaver/Server", "",
                               "dav.schule.example");
    // The euro sign is 0x80 in Windows-1252 but a control in ISO-8859-1, which
    // the files declare: it must reach other readers as the euro sign.
    ExpectReadableByOtherTools(file, "Data/Schulen/Schule/Klassen/Klasse/Config/TfK/Server", "", "10 €");
}

TEST_F(KemXmlInteropTest, ConfigurationFilesWrittenAreReadableByOtherTools) {
    ASSERT_TRUE(LoadConfigs());
    ExpectReadableByOtherTools(SettingsPath(), ".", "", "\n  ");  // the template as created
    XmlWriteString(GetConfigNode(), "Lehrer", "Jürgen ß Łukasz");
    XmlWriteString(GetConfigNode(), "Preis", "10 €");
    XmlWriteString(GetSystemConfigNode(), "NetShareDir", "/srv/tausch");
    ASSERT_TRUE(SaveConfig());
    ASSERT_TRUE(SaveSystemConfig());
    ExpectReadableByOtherTools(SettingsPath(), "Config/Lehrer", "", "Jürgen ß Łukasz");
    ExpectReadableByOtherTools(SettingsPath(), "Config/Preis", "", "10 €");
    ExpectReadableByOtherTools(SystemConfigPath(), "Config/NetShareDir", "", "/srv/tausch");
}

TEST_F(KemXmlInteropTest, HandWrittenWindows1252FileLoadsWithTheRightCharacters) {
    // As the Windows programs wrote it: declared ISO-8859-1, bytes of
    // Windows-1252 (0x80 is the euro sign there), CRLF.
    AddSchoolFile("W", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Root>\r\n  <Data>\r\n    <Schulen>\r\n"
                       "      <Schule name=\"Schule S\xFC" "d\">\r\n        <Klassen>\r\n"
                       "          <Klasse name=\"Kurs \x80\">\r\n"
                       "            <Schueler name=\"M\xFCller\" vorname=\"J\xFCrgen\" login=\"J\xFCrgenM\xFCller\"/>\r\n"
                       "            <Schueler name=\"Stra\xDF" "e\" vorname=\"\x84Zitat\x93\" login=\"x\"/>\r\n"
                       "          </Klasse>\r\n        </Klassen>\r\n      </Schule>\r\n    </Schulen>\r\n"
                       "  </Data>\r\n</Root>\r\n");
    TKemXml kem;
    ASSERT_EQ(kem.GetSchuleName(0), "Schule Süd");
    ASSERT_TRUE(kem.GetSchule("Schule Süd"));
    ASSERT_TRUE(kem.SelectKlasse("Kurs €"));
    IXMLMemberType member = kem.FindMember("JürgenMüller");
    ASSERT_TRUE(member);
    EXPECT_EQ(member.GetName(), "Müller");
    EXPECT_EQ(kem.GetMember(1).GetName(), "Straße");
    EXPECT_EQ(kem.GetMember(1).GetVorname(), "„Zitat“");
}

}  // namespace
