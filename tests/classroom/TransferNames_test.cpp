/*
 * Table-driven tests for the helpers that name files in transfers: spotting compressed files,
 * building a collected file's name with an owner tag, getting the name back for a return, reducing
 * a name a student sent to one bare name, reading distribution list lines, and cutting or
 * numbering names to a byte limit. Each test runs its cases through one function and prints the
 * input when a case fails. One check builds a collect name and then reads it back as a return
 * name.
 */
#include "classroom/TransferNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TransferNamesTest, CompressedFilesAreFoundAnywhereInThePath) {
    struct Case {
        const char* path;
        bool compressed;
    };
    // A .jpg inside a folder name is enough to count as compressed, but a bare "jpg" with no dot
    // is not.
    const Case cases[] = {
        {"/home/l/a.ZIP", true},      {"/home/l/x.jpg.d/f.txt", true}, {"/home/l/a.txt", false},
        {"/home/l/b.gzip", true},     {"/home/l/c.Cab", true},         {"/home/l/jpg", false},
        {"/home/l/archiv.tar.gz", true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.compressed, IsCompressedFile(c.path)) << c.path;
}

TEST(TransferNamesTest, CollectTargetCarriesTheOwnerTagBeforeTheLastExtension) {
    struct Case {
        const char* file;
        const char* owner;
        const char* expected;
    };
    // The tag goes before the last dot only, so "bild.tar.gz" keeps ".tar" in its stem. Quotes are
    // dropped, and each slash in the owner becomes an underscore.
    const Case cases[] = {
        {"Aufsatz.doc", "Meyer,Anna", "Aufsatz_(Meyer,Anna).doc"},
        {"README", "Meyer,Anna", "README_(Meyer,Anna)"},
        {"a.txtb.txt", "Meyer,Anna", "a.txtb_(Meyer,Anna).txt"},
        {"bild.tar.gz", "Meyer", "bild.tar_(Meyer).gz"},
        {"x.txt", "PC \"PC07\"", "x_(PC PC07).txt"},
        // A student's self-reported name cannot turn the tag into a path.
        {"x.txt", "../../etc,a/b", "x_(.._.._etc,a_b).txt"},
        {"\xC3\x9C" "bung.odt", "M\xC3\xBCller,J\xC3\xB6rg", "\xC3\x9C" "bung_(M\xC3\xBCller,J\xC3\xB6rg).odt"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, MakeCollectTargetName(c.file, c.owner)) << c.file;
}

TEST(TransferNamesTest, ReturnNameIsTheFileNameWithoutTheOwnerTag) {
    struct Case {
        const char* owner;
        const char* path;
        const char* expected;
    };
    // The owner matches regardless of case, umlauts included. A tag naming another owner, an empty
    // owner or an empty path each give "".
    const Case cases[] = {
        {"Meyer,Anna", "/s/5a/Zurueckgeben/Aufsatz_(Meyer,Anna).doc", "Aufsatz.doc"},
        {"Meyer,Anna", "/s/5a/Zurueckgeben/Aufsatz_(MEYER,anna).doc", "Aufsatz.doc"},
        {"M\xC3\xBCller,Jan", "/s/Aufsatz_(M\xC3\x9CLLER,JAN).doc", "Aufsatz.doc"},
        {"Meyer,Anna", "/s/5a/Zurueckgeben/Aufsatz_(Meyer,Bert).doc", ""},
        {"Meyer,Anna", "/s/_(Meyer,Anna)/Aufsatz.doc", "Aufsatz.doc"},
        {"", "/s/a.doc", ""},
        {"Meyer,Anna", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, GetReturnFileName(c.owner, c.path)) << c.path;
    // What was collected comes back under its own name.
    EXPECT_EQ("a.txtb.txt", GetReturnFileName("Meyer,Anna", "/z/" + MakeCollectTargetName("a.txtb.txt", "Meyer,Anna")));
}

TEST(TransferNamesTest, StudentNamesBecomeOneCleanNameOrNothing) {
    struct Case {
        const char* wire;
        const char* expected;
    };
    // Only the last part is kept, and both slash kinds separate parts. A last part that is ".",
    // ".." or empty (as after a trailing backslash) gives "", and ':' and '?' become '_'.
    const Case cases[] = {
        {"Test.txt", "Test.txt"}, {"../../x", "x"},  {"a/b", "b"},   {"\\..\\y", "y"},
        {"..", ""},               {".", ""},         {"dir/..", ""}, {"", ""},
        {"a\\", ""},              {"x:y?.txt", "x_y_.txt"}, {"/etc/passwd", "passwd"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, StudentFileName(c.wire)) << c.wire;
}

TEST(TransferNamesTest, DistributionListLines) {
    EXPECT_TRUE(IsFileLine("Datei: /a/b.txt"));
    EXPECT_FALSE(IsFileLine("Verz.: /a"));
    EXPECT_TRUE(IsFolderLine("Verz.: /a"));
    // The "Datei:" or "Verz.:" label and the outer spaces go, while the inner spaces stay.
    EXPECT_EQ("/a/b c.txt", StripListPrefix("Datei:   /a/b c.txt  "));
    EXPECT_EQ("/a", StripListPrefix("Verz.: /a"));
    EXPECT_EQ("/x", StripListPrefix(" /x "));
    // The folder is everything up to and including the last backslash, or "" if there is none.
    EXPECT_EQ("{HOME}\\", WireFolder("{HOME}\\*.*"));
    EXPECT_EQ("", WireFolder("*.*"));
}

TEST(TransferNamesTest, OwnerPartsLoseTheTagSeparators) {
    struct Case {
        const char* part;
        const char* expected;
    };
    // Commas and parentheses become underscores, while spaces, underscores and UTF-8 letters stay.
    const Case cases[] = {
        {"Smith,Bob", "Smith_Bob"}, {"A_(B", "A__B"}, {"Meyer (2)", "Meyer _2_"}, {"M\xC3\xBCller", "M\xC3\xBCller"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, CleanOwnerPart(c.part)) << c.part;
}

TEST(TransferNamesTest, LongNamesAreCutKeepingTagAndExtension) {
    const std::string base(300, 'a');
    const std::string cut = MakeCollectTargetName(base + ".txt", "Meyer,Anna", 255);
    EXPECT_EQ(255u, cut.size());
    // The tag "_(Meyer,Anna)" is 13 bytes and ".txt" is 4, so 255 - 17 = 238 'a' remain.
    EXPECT_EQ(std::string(255 - 17, 'a') + "_(Meyer,Anna).txt", cut);
    // A character is never split.
    const std::string umlauts = MakeCollectTargetName(std::string(100, 'a') + "\xC3\xA4\xC3\xA4.txt", "M,A", 112);
    // 100 'a' + 2 bytes for "ä" + 6 for "_(M,A)" + 4 for ".txt" = 112, so the second "ä" is
    // dropped whole.
    EXPECT_EQ(std::string(100, 'a') + "\xC3\xA4_(M,A).txt", umlauts);
    // An owner tag longer than the limit is cut too, the extension stays.
    const std::string owner(300, 'o');
    const std::string tagCut = MakeCollectTargetName("x.doc", owner, 255);
    EXPECT_EQ(255u, tagCut.size());
    // ".doc" is 4 bytes, so in a 255-byte name it starts at byte 251.
    EXPECT_EQ(".doc", tagCut.substr(251));
    // Nothing of the file's own name comes before a cut tag, and an extension
    // that leaves no room for the tag gives way to it.
    EXPECT_EQ(0u, MakeCollectTargetName(base + ".doc", owner, 255).find("_(ooo"));
    // The 301-byte extension is dropped, leaving 255 - 13 = 242 'a' before the tag.
    EXPECT_EQ(std::string(255 - 13, 'a') + "_(Meyer,Anna)",
              MakeCollectTargetName(base + "." + std::string(300, 'z'), "Meyer,Anna", 255));
    // Short names are left alone.
    EXPECT_EQ("x_(M,A).doc", MakeCollectTargetName("x.doc", "M,A", 255));
}

TEST(TransferNamesTest, NumberedNamesFitTheLimit) {
    struct Case {
        std::string name;
        int n;
        size_t limit;
        std::string expected;
    };
    // The number goes before the last extension, and a name that starts with a dot gets the number
    // at its end. With a limit of 12, "(3).txt" takes 7 bytes and leaves 5 'b'.
    const Case cases[] = {
        {"a_(M,A).txt", 1, 255, "a_(M,A)(1).txt"},
        {"README", 12, 255, "README(12)"},
        {".hidden", 2, 255, ".hidden(2)"},
        {std::string(20, 'b') + ".txt", 3, 12, "bbbbb(3).txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, NumberedFileName(c.name, c.n, c.limit)) << c.name;
    EXPECT_EQ("abc.txt", FitFileName("abc.txt", 255));
    // Only the stem is cut, so ".txt" survives and a limit of 6 leaves "ab".
    EXPECT_EQ("ab.txt", FitFileName("abcdef.txt", 6));
}

}  // namespace
