/*
 * Builds school and settings files as the exact bytes the fixture writes, and prepares and
 * restores the globals of a school-data test. The XML is put together as UTF-8 text with CRLF line
 * ends, then ToFileBytes turns each code point into one Windows-1252 byte or a decimal character
 * reference. SetUp records each data-folder global before pointing it into the test root. TearDown
 * deletes glbKemXml, releases the configs and writes the recorded values back, so every test
 * leaves these globals as it found them.
 */
#include "tests/support/SchoolFixture.h"

#include "base/StringFunctions.h"
#include "platform/TextCodec.h"
#include "schooldata/AppPaths.h"
#include "schooldata/ConfigFiles.h"
#include "schooldata/KemXml.h"
#include "schooldata/TextHelpers.h"

namespace orvtest {

namespace {

// Characters that Windows-1252 lacks become character references, as the
// program writes them, so that the bytes stay a faithful file.
std::string ToFileBytes(const std::string& utf8) {
    // Each code point becomes one byte or an "&#N;" reference; a code point 9731 with no byte, for
    // example, becomes the seven characters "&#9731;".
    std::string out;
    size_t pos = 0;
    while (pos < utf8.size()) {
        // NextCodePoint moves pos forward itself, which is what ends the loop.
        char32_t c = plat::NextCodePoint(utf8, pos);
        int byte = plat::CodePointToCp1252(c);
        if (byte >= 0)
            out += static_cast<char>(byte);
        else
            out += "&#" + std::to_string(static_cast<unsigned long>(c)) + ";";
    }
    return out;
}

}  // namespace

std::string MakeSchoolFileBytes(const std::string& schoolName, const std::vector<ClassSpec>& classes,
                                const std::string& schoolExtraXml) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Root>\r\n  <Data>\r\n    <Schulen>\r\n";
    // Attribute values go through EscapeHtml, while schoolExtraXml and each class's extraXml are
    // inserted as they are, so callers give those as ready XML text.
    xml += "      <Schule name=\"" + EscapeHtml(schoolName) + "\">\r\n";
    // The extra text lands directly after the Schule start tag, before the Klassen element.
    xml += schoolExtraXml;
    xml += "        <Klassen>\r\n";
    for (const ClassSpec& klasse : classes) {
        xml += "          <Klasse name=\"" + EscapeHtml(klasse.name) + "\">\r\n";
        xml += klasse.extraXml;
        for (const MemberSpec& member : klasse.members) {
            // The login attribute is MakeLogin(vorname, name), first name first, written beside
            // the two names.
            xml += "            <Schueler name=\"" + EscapeHtml(member.name) + "\" vorname=\"" +
                   EscapeHtml(member.vorname) + "\" login=\"" + EscapeHtml(MakeLogin(member.vorname, member.name)) +
                   "\"/>\r\n";
        }
        xml += "          </Klasse>\r\n";
    }
    xml += "        </Klassen>\r\n      </Schule>\r\n    </Schulen>\r\n  </Data>\r\n</Root>\r\n";
    // Conversion runs once over the finished document, after escaping, so the references it writes
    // are never escaped again.
    return ToFileBytes(xml);
}

std::string MakeConfigFileBytes(const std::string& configXml) {
    // configXml goes in verbatim between the Config tags, and the closing lines follow it
    // directly.
    return ToFileBytes("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Root>\r\n  <Config>\r\n" + configXml +
                       "  </Config>\r\n</Root>\r\n");
}

void SchoolFixture::SetUp() {
    EnvironmentFixture::SetUp();
    // Each of these seven globals is kept as a pointer and value pair, which TearDown writes back
    // through the pointer.
    for (std::string* global : {&glbDataDir, &glbSchulenDir, &ApplicationConfigXML, &SystemConfigXML,
                                &glbConfigProgram, &glbRoomName, &glbDefaultPath}) {
        // The values are saved before any of them is changed below, so the restore brings back
        // what was there before the test.
        savedGlobals_.emplace_back(global, *global);
    }
    boxes_ = std::make_unique<RecordingMessageBoxes>();
    // Creates data/Schulen under the root, so DataDir and SchulenDir name folders that exist.
    root().MakeFolder("data/Schulen");
    glbDataDir = DataDir();
    glbSchulenDir = SchulenDir();
    ApplicationConfigXML = SettingsPath();
    SetSystemConfigPath();
    ReleaseConfigs();
}

void SchoolFixture::TearDown() {
    // Deleting a null pointer does nothing, so tests that never loaded a document pass through
    // here unchanged.
    delete glbKemXml;
    glbKemXml = nullptr;
    ReleaseConfigs();
    // Writes each saved value back through its pointer.
    for (auto& [global, value] : savedGlobals_)
        *global = value;
    savedGlobals_.clear();
    boxes_.reset();
    // The base TearDown runs last, the reverse of SetUp, so the environment still exists while the
    // globals are restored.
    EnvironmentFixture::TearDown();
}

std::string SchoolFixture::AddSchoolFile(const std::string& folder, const std::string& bytes) const {
    // The file name is always Schule.xml, one folder below data/Schulen; the returned path is the
    // full one from root().Path.
    const std::string relative = "data/Schulen/" + folder + "/Schule.xml";
    root().WriteFile(relative, bytes);
    return root().Path(relative);
}

std::string SchoolFixture::AddSchool(const std::string& folder, const std::string& schoolName,
                                     const std::vector<ClassSpec>& classes, const std::string& schoolExtraXml) const {
    return AddSchoolFile(folder, MakeSchoolFileBytes(schoolName, classes, schoolExtraXml));
}

void SchoolFixture::WriteSettings(const std::string& configXml) const {
    // This is the file SettingsPath names, since DataDir() is the root's data folder.
    root().WriteFile("data/OrvVandelL.xml", MakeConfigFileBytes(configXml));
}

void SchoolFixture::WriteSystemConfig(const std::string& configXml) const {
    root().WriteFile("common/ORV/Vandel/OrvVandel.xml", MakeConfigFileBytes(configXml));
}

std::string SchoolFixture::SettingsPath() const { return DataDir() + "/OrvVandelL.xml"; }

std::string SchoolFixture::SystemConfigPath() const { return CommonAppData() + "/ORV/Vandel/OrvVandel.xml"; }

}  // namespace orvtest
