#pragma once
// Hand-written XML files for the tests of the document model and the school
// data: the bytes as the Windows programs wrote them (Windows-1252, CRLF),
// plus the damaged and odd files worth testing against, and a temporary
// folder to write them into.

#include <string>
#include <string_view>
#include <vector>

namespace orvtest {

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it.
class ScopedTempDir {
public:
    ScopedTempDir();
    ~ScopedTempDir();
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }

private:
    std::string path_;
};

void WriteBytes(const std::string& path, std::string_view bytes);
std::string ReadBytes(const std::string& path);
bool FileExists(const std::string& path);
// Names of the entries of a folder, sorted.
std::vector<std::string> FolderEntries(const std::string& path);

// A school file in the saved layout: one school "Grundschule Süd" with an
// Info, a Config setting, and a class "5a" holding the five folder elements
// and two members "Jürgen Müller" and "Łukasz Kowalski" (the Ł as a character
// reference). Loading and saving it unchanged gives the same bytes.
extern const std::string_view kSavedSchoolFile;
// The file written when a settings document is created.
extern const std::string_view kConfigTemplateFile;
// A class "7b" without Austeilen1, and a school without a name attribute.
extern const std::string_view kKlasseWithoutAusteilen1File;
extern const std::string_view kSchuleWithoutNameFile;
// Damaged or foreign files: document element "root", unclosed Root (parse
// error on line 3), empty, two document elements.
extern const std::string_view kLowerCaseRootFile;
extern const std::string_view kUnclosedRootFile;
extern const std::string_view kEmptyFile;
extern const std::string_view kTwoRootsFile;

struct XmlFixtureFile {
    std::string_view name;
    std::string_view bytes;
};
// Every file above with its name in a fixture folder.
const std::vector<XmlFixtureFile>& XmlFixtureFiles();
// Writes every fixture file into folder.
void WriteXmlFixtureFolder(const std::string& folder);

}  // namespace orvtest
