// Our archives against the common zip tools, both ways.
#include "base/ZipArchiv.h"

#include "base/RefPtr.h"
#include "tests/support/OutsideTools.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace {

// Reports whether an external tool is available, so a test can skip when it is missing.
bool Have(const char* tool) { return orvtest::HasTool(tool); }

int RunCommand(const std::string& command) { return orvtest::RunForStatus(command); }

// Runs a shell command and returns its output; the exit status is dropped.
std::string Output(const std::string& command) {
    int status = 0;
    return orvtest::RunCommand(command, status);
}

// Wraps text in single quotes so the shell treats each path as one word, spaces and non-ASCII
// characters included.
std::string Quote(const std::string& text) { return "'" + text + "'"; }

// Before each test, packs a Unit3 tree into ours.zip. The tree mixes compressible text, names
// outside ASCII, an empty file, 0xFF bytes, a nested folder and incompressible noise, so that
// outside tools can check the result.
class ZipInteropTest : public ::testing::Test {
protected:
    // A linear congruential generator with the fixed seed 7 gives the same 200000 bytes on every
    // call, so extracted data can be compared with a fresh Noise().
    static std::string Noise() {
        std::string bytes(200000, '\0');
        unsigned seed = 7;
        for (char& c : bytes) {
            seed = seed * 1103515245u + 12345u;
            // Shifting by 16 drops the generator's low bits, which repeat with short periods.
            c = static_cast<char>(seed >> 16);
        }
        return bytes;
    }

    void SetUp() override {
        dir.WriteFile("src/Unit3/a.txt", "alpha alpha alpha alpha");
        dir.WriteFile("src/Unit3/Ärger.txt", "umlaut name");
        dir.WriteFile("src/Unit3/€uro.txt", "utf-8 name");
        dir.WriteFile("src/Unit3/sub/b.bin", std::string(100000, 'b'));
        dir.WriteFile("src/Unit3/empty.txt", "");
        dir.WriteFile("src/Unit3/ffff.bin", std::string(4, '\xff'));
        dir.WriteFile("src/Unit3/foto.jpg", Noise());  // stored: it does not compress
        auto archive = MakeRef<CZipArchiv>();
        ASSERT_TRUE(archive->Create(dir.Path("ours.zip")));
        // AddDirectory counts the seven files; the folder entries it also writes are not counted.
        ASSERT_EQ(archive->AddDirectory(dir.Path("src/Unit3")), 7);
        ASSERT_TRUE(archive->Close());
    }
    orvtest::TempDir dir;
};

TEST_F(ZipInteropTest, UnzipTestsAndExtractsOurArchive) {
    if (!Have("unzip")) GTEST_SKIP() << "unzip is not installed";
    // unzip -t checks every entry's CRC without writing anything; exit status 0 means no errors
    // were found.
    EXPECT_EQ(RunCommand("unzip -tq " + Quote(dir.Path("ours.zip")) + " >/dev/null"), 0);
    // The stored names start with Unit3/, so the files land in out/Unit3.
    ASSERT_EQ(RunCommand("unzip -q " + Quote(dir.Path("ours.zip")) + " -d " + Quote(dir.Path("out")) + " >/dev/null 2>&1"), 0);
    EXPECT_EQ(dir.ReadFile("out/Unit3/a.txt"), "alpha alpha alpha alpha");
    EXPECT_EQ(dir.ReadFile("out/Unit3/sub/b.bin"), std::string(100000, 'b'));
    EXPECT_EQ(dir.ReadFile("out/Unit3/€uro.txt"), "utf-8 name");
    EXPECT_EQ(dir.ReadFile("out/Unit3/ffff.bin"), std::string(4, '\xff'));
    EXPECT_EQ(dir.ReadFile("out/Unit3/foto.jpg"), Noise());
}

TEST_F(ZipInteropTest, SevenZipTestsOurArchive) {
    // Prefers 7zz, falls back to 7z, and skips when neither is installed.
    const char* tool = Have("7zz") ? "7zz" : Have("7z") ? "7z" : nullptr;
    if (!tool) GTEST_SKIP() << "7-Zip is not installed";
    const std::string out = Output(std::string(tool) + " t " + Quote(dir.Path("ours.zip")) + " 2>&1");
    // The test passes only when 7-Zip's output contains its success line; the full output is
    // printed on failure.
    EXPECT_NE(out.find("Everything is Ok"), std::string::npos) << out;
}

TEST_F(ZipInteropTest, PythonReadsNamesAndContents) {
    if (!Have("python3")) GTEST_SKIP() << "python3 is not installed";
    // After testzip has checked every CRC, the script prints one line per entry: name, extracted
    // size, compression method, creating system and the low byte of the external attributes.
    const std::string script =
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1], metadata_encoding='cp850') if sys.version_info >= (3, 11) "
        "else zipfile.ZipFile(sys.argv[1])\n"
        "assert z.testzip() is None\n"
        "for i in z.infolist():\n"
        "    d = z.read(i)\n"
        "    print(i.filename, len(d), i.compress_type, i.create_system, i.external_attr & 0xFF)\n";
    std::ofstream(dir.Path("check.py")) << script;
    const std::string out = Output("python3 " + Quote(dir.Path("check.py")) + " " + Quote(dir.Path("ours.zip")) + " 2>&1");
    // Expected values: the folder is method 0 with attribute 0x10 and files carry 0x20. The text
    // files are deflated (8), while the empty, 0xFF and noise files are stored (0). Only the euro
    // name, which carries the UTF-8 flag, reports creating system 3.
    for (const char* line : {"Unit3/ 0 0 0 16", "Unit3/a.txt 23 8 0 32", "Unit3/empty.txt 0 0 0 32",
                             "Unit3/ffff.bin 4 0 0 32", "Unit3/foto.jpg 200000 0 0 32", "Unit3/sub/b.bin 100000 8 0 32",
                             "Unit3/€uro.txt 10 0 3 32"}) {
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    }
    // Asks the same interpreter whether it is 3.11 or later, matching the branch inside the
    // script.
    if (Output("python3 -c 'import sys; print(sys.version_info >= (3, 11))'").find("True") != std::string::npos) {
        EXPECT_NE(out.find("Unit3/Ärger.txt 11 0 0 32"), std::string::npos) << out;
    }
}

// Opens an archive made by another tool and extracts it into back/. At least 3 entries are
// expected, because tools may also write folder entries besides the three files.
void ExpectExtracts(orvtest::TempDir& dir, const std::string& archivePath) {
    auto archive = MakeRef<CZipArchiv>();
    ASSERT_TRUE(archive->Open(archivePath)) << archivePath;
    EXPECT_GE(archive->Extract(dir.Path("back"), "*", true), 3);
    EXPECT_EQ(dir.ReadFile("back/d/a.txt"), "alpha alpha alpha alpha");
    EXPECT_EQ(dir.ReadFile("back/d/sub/b.bin"), std::string(100000, 'b'));
    EXPECT_EQ(dir.ReadFile("back/d/s.txt"), "tiny");
}

TEST(ZipInteropReverseTest, PythonArchivesStoredAndDeflatedAreRead) {
    if (!Have("python3")) GTEST_SKIP() << "python3 is not installed";
    // Both zipfile methods run, so reading is checked for stored and for deflated data.
    for (const char* method : {"ZIP_STORED", "ZIP_DEFLATED"}) {
        orvtest::TempDir dir;
        const std::string script = std::string("import sys, zipfile\n") +
                                   "with zipfile.ZipFile(sys.argv[1], 'w', zipfile." + method + ") as z:\n"
                                   "    z.writestr('d/a.txt', 'alpha alpha alpha alpha')\n"
                                   "    z.writestr('d/sub/b.bin', 'b' * 100000)\n"
                                   "    z.writestr('d/s.txt', 'tiny')\n";
        std::ofstream(dir.Path("make.py")) << script;
        ASSERT_EQ(RunCommand("python3 " + Quote(dir.Path("make.py")) + " " + Quote(dir.Path("py.zip"))), 0);
        ExpectExtracts(dir, dir.Path("py.zip"));
    }
}

TEST(ZipInteropReverseTest, ZipToolArchivesAreRead) {
    if (!Have("zip")) GTEST_SKIP() << "zip is not installed";
    orvtest::TempDir dir;
    dir.WriteFile("d/a.txt", "alpha alpha alpha alpha");
    dir.WriteFile("d/sub/b.bin", std::string(100000, 'b'));
    dir.WriteFile("d/s.txt", "tiny");
    // The archive is made from inside the temp folder, so its names start with d/, as
    // ExpectExtracts expects.
    ASSERT_EQ(RunCommand("cd " + Quote(dir.path()) + " && zip -qr z.zip d"), 0);
    ExpectExtracts(dir, dir.Path("z.zip"));
}

}  // namespace
