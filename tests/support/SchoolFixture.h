#pragma once
// A data folder with schools and classes and a system configuration for the
// tests of the school data and of everything built on it. The fixture runs in
// the private environment of EnvironmentFixture, points the data-folder
// globals into it, records message boxes instead of showing them, and puts
// everything back at the end (globals, loaded documents, glbKemXml).

#include "tests/support/EnvironmentFixture.h"
#include "tests/support/RecordingMessageBoxes.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvtest {

struct MemberSpec {
    std::string vorname;
    std::string name;
};

struct ClassSpec {
    std::string name;
    std::vector<MemberSpec> members;
    // Extra child elements of the Klasse, as UTF-8 XML text.
    std::string extraXml;
};

// A school file as the Windows programs wrote it: Windows-1252 bytes, CRLF,
// one Schule with the given classes (members with their login MakeLogin).
// extraXml goes into the Schule after its name attribute's element list.
std::string MakeSchoolFileBytes(const std::string& schoolName, const std::vector<ClassSpec>& classes,
                                const std::string& schoolExtraXml = "");

// A settings document (per-program or system) holding the given Config
// elements as UTF-8 XML text, written as Windows-1252 bytes.
std::string MakeConfigFileBytes(const std::string& configXml);

class SchoolFixture : public EnvironmentFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // <root>/data: the data folder; its Schulen folder exists.
    std::string DataDir() const { return root().Path("data"); }
    std::string SchulenDir() const { return DataDir() + "/Schulen"; }

    // Writes <Schulen>/<folder>/Schule.xml and returns its path.
    std::string AddSchoolFile(const std::string& folder, const std::string& bytes) const;
    std::string AddSchool(const std::string& folder, const std::string& schoolName,
                          const std::vector<ClassSpec>& classes, const std::string& schoolExtraXml = "") const;
    // The per-program settings document (OrvVandelL.xml in the data folder)
    // and the system configuration, written as files.
    void WriteSettings(const std::string& configXml) const;
    void WriteSystemConfig(const std::string& configXml) const;
    std::string SettingsPath() const;
    std::string SystemConfigPath() const;

    RecordingMessageBoxes& boxes() { return *boxes_; }

private:
    std::unique_ptr<RecordingMessageBoxes> boxes_;
    std::vector<std::pair<std::string*, std::string>> savedGlobals_;
};

}  // namespace orvtest
