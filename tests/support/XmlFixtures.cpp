/*
 * Implements the fixture helpers: a temporary folder made with mkdtemp and removed with all its
 * contents on destruction, and whole-file reads and writes in binary mode, so CRLF and single-byte
 * characters pass through unchanged. It also defines the fixture texts. XmlFixtureFiles pairs each
 * text with a file name, and WriteXmlFixtureFolder writes every pair into a given folder.
 */
#include "tests/support/XmlFixtures.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace orvtest {

ScopedTempDir::ScopedTempDir() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp replaces the six X's in place, so the pattern must
    // be a writable buffer, and it holds the real path afterwards.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/orvtest.XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

ScopedTempDir::~ScopedTempDir() {
    // Errors are swallowed because a destructor must not throw, and a folder that is already gone
    // is not an error.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void WriteBytes(const std::string& path, std::string_view bytes) {
    // trunc makes a shorter rewrite replace longer old content, and binary keeps "\r\n" from being
    // translated.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open and a short write both leave the stream failed, so this one check covers both.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string, just like an empty file; use
    // FileExists to tell the two apart.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path) {
    std::error_code ignored;
    // Any error, such as a permission error, is reported as not existing.
    return std::filesystem::exists(path, ignored);
}

std::vector<std::string> FolderEntries(const std::string& path) {
    std::vector<std::string> names;
    // Unlike FileExists, this throws filesystem_error for a missing folder. Directory order is
    // unspecified, hence the sort.
    for (const auto& entry : std::filesystem::directory_iterator(path))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each hex escape is closed by splitting the literal, as in "S\xFC" "d", because "\xFCd" would be
// read as the single escape \xFCD.
const std::string_view kSavedSchoolFile =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
    "<Root>\r\n"
    "  <Config>\r\n"
    "    <NetShareDir>C:\\Tausch</NetShareDir>\r\n"
    "  </Config>\r\n"
    "  <Data>\r\n"
    "    <Schulen>\r\n"
    "      <Schule name=\"Grundschule S\xFC" "d\">\r\n"
    "        <Info>Stra\xDF" "e &amp; Platz</Info>\r\n"
    "        <Klassen>\r\n"
    "          <Klasse name=\"5a\">\r\n"
    "            <Austeilen1/>\r\n"
    "            <Austeilen2/>\r\n"
    "            <Zurueckgeben/>\r\n"
    "            <Share/>\r\n"
    "            <Einsammeln/>\r\n"
    "            <Schueler name=\"M\xFCller\" vorname=\"J\xFCrgen\" login=\"J\xFCrgenM\xFCller\"/>\r\n"
    "            <Schueler name=\"Kowalski\" vorname=\"&#321;ukasz\" login=\"&#321;ukaszKowalski\"/>\r\n"
    "          </Klasse>\r\n"
    "        </Klassen>\r\n"
    "      </Schule>\r\n"
    "    </Schulen>\r\n"
    "  </Data>\r\n"
    "</Root>\r\n";

const std::string_view kConfigTemplateFile =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Root>\r\n  <Config>\r\n  </Config>\r\n</Root>\r\n";

const std::string_view kKlasseWithoutAusteilen1File =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
    "<Root>\r\n"
    "  <Data>\r\n"
    "    <Schulen>\r\n"
    "      <Schule name=\"Realschule\">\r\n"
    "        <Klassen>\r\n"
    "          <Klasse name=\"7b\">\r\n"
    "            <Einsammeln>.\\Abgabe\\7b</Einsammeln>\r\n"
    "          </Klasse>\r\n"
    "        </Klassen>\r\n"
    "      </Schule>\r\n"
    "    </Schulen>\r\n"
    "  </Data>\r\n"
    "</Root>\r\n";

const std::string_view kSchuleWithoutNameFile =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
    "<Root>\r\n"
    "  <Data>\r\n"
    "    <Schulen>\r\n"
    "      <Schule id=\"7\"/>\r\n"
    "    </Schulen>\r\n"
    "  </Data>\r\n"
    "</Root>\r\n";

const std::string_view kLowerCaseRootFile =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<root>\r\n  <Config/>\r\n</root>\r\n";

// The text stops inside Config, so a parser meets the end of input with Root and Config still
// open.
const std::string_view kUnclosedRootFile =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Root>\r\n  <Config>\r\n";

const std::string_view kEmptyFile = "";

const std::string_view kTwoRootsFile = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Root/>\r\n<Root/>\r\n";

const std::vector<XmlFixtureFile>& XmlFixtureFiles() {
    // Built on the first call and shared by later calls; the views point at string literals, which
    // live for the whole program.
    static const std::vector<XmlFixtureFile> files = {
        {"saved-school.xml", kSavedSchoolFile},
        {"config-template.xml", kConfigTemplateFile},
        {"klasse-without-austeilen1.xml", kKlasseWithoutAusteilen1File},
        {"schule-without-name.xml", kSchuleWithoutNameFile},
        {"lower-case-root.xml", kLowerCaseRootFile},
        {"unclosed-root.xml", kUnclosedRootFile},
        {"empty.xml", kEmptyFile},
        {"two-roots.xml", kTwoRootsFile},
    };
    return files;
}

void WriteXmlFixtureFolder(const std::string& folder) {
    // Files of the same name are overwritten. The first failed write throws and leaves the files
    // already written in place.
    for (const XmlFixtureFile& file : XmlFixtureFiles())
        WriteBytes(folder + "/" + std::string(file.name), file.bytes);
}

}  // namespace orvtest
