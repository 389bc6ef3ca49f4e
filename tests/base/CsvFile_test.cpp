/*
 * Checks the CSV reading stack. CTokenLine splits one line into trimmed, unquoted tokens and must
 * agree with the field functions CsvTokenCount, CsvTokenStart and CsvField, and CsvQuote must
 * round-trip through CsvUnquote. CCSV holds a header and rows, and CCsvFile loads them from disk
 * or from memory, handling line ends, byte order marks, Ctrl-Z, two text encodings and a size
 * bound. It can also decrypt lines that are Blowfish-encrypted and hex-encoded. Each file case
 * runs through both load paths so that they must agree.
 */
#include "base/CsvFile.h"

#include "base/Blowfish.h"
#include "base/StringFunctions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Tokens = std::vector<std::string>;

constexpr char kSemicolon = ';';

TEST(CsvTokens, LinesSplitIntoTrimmedUnquotedTokens) {
    struct Case {
        const char* line;
        Tokens tokens;
    };
    // Tokens lose blanks, tabs and CR and one enclosing pair of quotes; empty tokens inside a line
    // stay, trailing ones are dropped, so a line of only separators and blanks yields none. In
    // "a;\"\"\"\"" the last token empties and then counts as trailing.
    const Case cases[] = {
        {"a; b ;c", {"a", "b", "c"}},
        {"a;;c", {"a", "", "c"}},
        {"a;b;;", {"a", "b"}},
        {"a;\"b;c\";d", {"a", "b;c", "d"}},
        {"\" x \";y", {"x", "y"}},
        {"a;\"b;c;d", {"a", "\"b;c;d"}},                       // unbalanced quote swallows the rest
        {";;  ; ", {}},
        {"", {}},
        {"a;\"\"\"\"", {"a"}},                                 // two pairs on the last token, both removed
        {"a;\"say \"\"hi\"\"\";b", {"a", "say \"\"hi\"\"", "b"}},  // doubled quotes stay
        {"x\"y;z\"w;v", {"x\"y;z\"w", "v"}},                   // quotes count inside a token too
        {"\t a \r", {"a"}},
        {"\"\";b", {"", "b"}},
        {"\"", {"\""}},
        {"a,b", {"a,b"}},
    };
    for (const Case& c : cases) {
        CTokenLine line;
        EXPECT_EQ(line.Parse(c.line, kSemicolon), static_cast<int>(c.tokens.size())) << c.line;
        EXPECT_EQ(line.Tokens(), c.tokens) << c.line;

        // The one-pass parser must agree with the field functions it stands for.
        CTokenLine byField;
        // CsvTokenCount counts trailing empty fields too ("" counts 1, "a;b;;" counts 4), hence
        // DropTrailingEmpty before comparing.
        const size_t count = CsvTokenCount(c.line, kSemicolon);
        for (size_t i = 0; i < count; ++i) byField.Append(CsvField(i, c.line, kSemicolon));
        byField.DropTrailingEmpty();
        EXPECT_EQ(byField.Tokens(), c.tokens) << c.line;
    }
}

TEST(CsvTokens, TokenStartsSkipSeparatorsInsideQuotes) {
    // "ab" ends at 2, the quoted token starts at 3 with its quote and the separator inside it is
    // skipped, so "e" starts at 9. An index past the last token gives -1 and an empty field.
    const std::string line = "ab;\"c;d\";e";
    EXPECT_EQ(CsvTokenCount(line, kSemicolon), 3u);
    EXPECT_EQ(CsvTokenStart(0, line, kSemicolon), 0);
    EXPECT_EQ(CsvTokenStart(1, line, kSemicolon), 3);
    EXPECT_EQ(CsvTokenStart(2, line, kSemicolon), 9);
    EXPECT_EQ(CsvTokenStart(3, line, kSemicolon), -1);
    EXPECT_EQ(CsvField(5, line, kSemicolon), "");
    EXPECT_EQ(CsvTokenCount("", kSemicolon), 1u);
}

TEST(CsvTokens, QuoteIsTheCounterpartOfUnquote) {
    struct Case {
        const char* text;
        bool force;
        const char* quoted;
    };
    // Quotes are added when forced or when the text holds the separator or a quote; empty text
    // stays empty even when forced, blanks are trimmed, a lone quote is wrapped without doubling,
    // and text already in quotes is not quoted again.
    const Case cases[] = {
        {"", true, ""},
        {" a ", false, "a"},
        {"a", true, "\"a\""},
        {";", false, "\";\""},
        {"\"", false, "\"\"\""},
        {"a;b", false, "\"a;b\""},
        {"ab", false, "ab"},
        {"ab", true, "\"ab\""},
        {"\"a;b\"", true, "\"a;b\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CsvQuote(c.text, kSemicolon, c.force), c.quoted) << c.text;
    }
    // Both the forced and the unforced form must unquote to the original, UTF-8 text included.
    for (const char* text : {"a", "a;b", "x y", "Räume"}) {
        EXPECT_EQ(CsvUnquote(CsvQuote(text, kSemicolon, true)), text);
        EXPECT_EQ(CsvUnquote(CsvQuote(text, kSemicolon, false)), text);
    }
}

TEST(CsvTokens, FindFoldsLettersAndUmlautsOnlyWhenAsked) {
    CTokenLine header;
    header.Parse("COMPUTER;RÄUME;\"MAC\";Straße", kSemicolon);
    struct Case {
        const char* name;
        bool caseSensitive;
        int index;
    };
    // Without case sensitivity ASCII letters and umlauts fold, so "räume" finds "RÄUME"; the name
    // is trimmed and unquoted like a token; ß is not expanded, so "STRASSE" misses "Straße" while
    // "STRAßE" hits it.
    const Case cases[] = {
        {"computer", false, 0},
        {"computer", true, -1},
        {"COMPUTER", true, 0},
        {"räume", false, 1},
        {"Räume", true, -1},
        {" \"mac\" ", false, 2},
        {"STRASSE", false, -1},
        {"STRAßE", false, 3},
        {"pc", false, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(header.Find(c.name, c.caseSensitive), c.index) << c.name << " " << c.caseSensitive;
    }
    EXPECT_EQ(header.Get(1), "RÄUME");
    EXPECT_EQ(header.Get(4), "");
}

TEST(CsvTable, CellsOutsideTheHeaderWidthOrTheRowAreEmpty) {
    CCSV table(kSemicolon);
    // SetHeader returns the column count; empty lines and lines of only blanks and separators are
    // not stored, so four AddLine calls leave two rows. A second SetHeader discards the rows.
    EXPECT_EQ(table.SetHeader("a;b"), 2);
    table.AddLine("1;2;3");
    table.AddLine("4");
    table.AddLine("");
    table.AddLine(" ; ");
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(table.Get(0, 1), "2");
    EXPECT_EQ(table.Get(0, 2), "");  // the row has it, the header does not
    EXPECT_EQ(table.Get(1, 0), "4");
    EXPECT_EQ(table.Get(1, 1), "");
    EXPECT_EQ(table.Get(2, 0), "");
    EXPECT_EQ(table.SetHeader("x"), 1);
    EXPECT_TRUE(table.rows.empty());
}

// ---------------------------------------------------------------- files

class CsvFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so the buffer becomes the folder name; a
        // failed ASSERT in SetUp skips the test body.
        std::string pattern = (std::filesystem::temp_directory_path() / "csvfile-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = (dir / name).string();
        // Binary mode keeps CR, BOM and Ctrl-Z bytes as given; the temporary stream is closed at
        // the end of the statement, before the path is handed to a loader.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::filesystem::path dir;
};

std::vector<Tokens> Rows(const CCSV& table) {
    std::vector<Tokens> rows;
    for (const CTokenLine& row : table.rows) rows.push_back(row.Tokens());
    return rows;
}

TEST_F(CsvFileTest, FilesLoadFromDiskAndFromMemoryAlike) {
    struct Case {
        const char* what;
        std::string bytes;
        bool loads;
        Tokens header;
        std::vector<Tokens> rows;
    };
    // Both paths must strip a leading BOM, accept LF and CRLF, stop at Ctrl-Z, skip blank lines
    // after the header and turn Windows-1252 bytes into the same UTF-8 text a UTF-8 file gives; a
    // first line without a non-empty token loads nothing.
    const Case cases[] = {
        {"LF", "PC;Raum\na;1\nb;2\n", true, {"PC", "Raum"}, {{"a", "1"}, {"b", "2"}}},
        {"CRLF", "PC;Raum\r\na;1\r\nb;2\r\n", true, {"PC", "Raum"}, {{"a", "1"}, {"b", "2"}}},
        {"BOM and CRLF", "\xEF\xBB\xBFPC;Raum\r\na;1\r\n", true, {"PC", "Raum"}, {{"a", "1"}}},
        {"no final line feed", "PC;Raum\na;1\nb;2", true, {"PC", "Raum"}, {{"a", "1"}, {"b", "2"}}},
        {"trailing Ctrl-Z", "PC;Raum\r\na;1\r\n\x1A", true, {"PC", "Raum"}, {{"a", "1"}}},
        {"Ctrl-Z ends the file", "PC;Raum\na;1\x1A\nb;2\n", true, {"PC", "Raum"}, {{"a", "1"}}},
        {"blank lines skipped", "PC;Raum\n\n  \t\r\n;;\na;1\n\n", true, {"PC", "Raum"}, {{"a", "1"}}},
        {"header only", "PC;Raum\n", true, {"PC", "Raum"}, {}},
        {"Windows-1252", "PC;R\xC4UME\nb\xFC" "ro;1\n", true, {"PC", "RÄUME"}, {{"büro", "1"}}},
        {"UTF-8", "PC;RÄUME\nbüro;1\n", true, {"PC", "RÄUME"}, {{"büro", "1"}}},
        {"quoted separator", "PC;Raum\n\"a;b\";1\n", true, {"PC", "Raum"}, {{"a;b", "1"}}},
        {"empty file", "", false, {}, {}},
        {"BOM only", "\xEF\xBB\xBF", false, {}, {}},
        {"Ctrl-Z only", "\x1A" "PC;Raum\n", false, {}, {}},
        {"empty first line", "\nPC;Raum\n", false, {}, {}},
        {"blank first line", "   \r\nPC;Raum\n", false, {}, {}},
        {"separators only", " ; ;\nPC;Raum\n", false, {}, {}},
    };
    for (const Case& c : cases) {
        CCsvFile fromDisk(kSemicolon);
        EXPECT_EQ(fromDisk.Load(Write("import.csv", c.bytes)), c.loads) << c.what;
        EXPECT_EQ(fromDisk.header.Tokens(), c.header) << c.what;
        EXPECT_EQ(Rows(fromDisk), c.rows) << c.what;

        CCsvFile fromMemory(kSemicolon);
        EXPECT_EQ(fromMemory.LoadFromBytes(c.bytes), c.loads) << c.what;
        EXPECT_EQ(fromMemory.header.Tokens(), c.header) << c.what;
        EXPECT_EQ(Rows(fromMemory), c.rows) << c.what;
    }
}

TEST_F(CsvFileTest, LoadFailsForPathsThatAreNotReadableFiles) {
    const std::string fifo = (dir / "fifo.csv").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    CCsvFile csv(kSemicolon);
    // The paths are empty, missing, a folder and a FIFO; opening a FIFO for reading blocks until a
    // writer appears, so this loop also shows that Load returns for it.
    for (const std::string& path : {std::string(), (dir / "missing.csv").string(), dir.string(), fifo}) {
        EXPECT_FALSE(csv.Load(path)) << path;
        EXPECT_TRUE(csv.header.Empty()) << path;
    }
    EXPECT_FALSE(csv.Read());  // Load closed the file
}

TEST_F(CsvFileTest, SecondLoadReplacesTheTableAndAFailedOneEmptiesIt) {
    CCsvFile csv(kSemicolon);
    ASSERT_TRUE(csv.Load(Write("a.csv", "A;B\n1;2\n3;4\n")));
    ASSERT_TRUE(csv.Load(Write("b.csv", "C\n5\n")));
    EXPECT_EQ(csv.header.Tokens(), Tokens{"C"});
    EXPECT_EQ(Rows(csv), (std::vector<Tokens>{{"5"}}));
    // A header of only a separator fails, and the failure also clears the table loaded before.
    EXPECT_FALSE(csv.Load(Write("c.csv", ";\n6\n")));
    EXPECT_TRUE(csv.header.Empty());
    EXPECT_TRUE(csv.rows.empty());
}

TEST_F(CsvFileTest, OpenThenReadRereadsFromTheStart) {
    CCsvFile csv(kSemicolon);
    ASSERT_TRUE(csv.Open(Write("a.csv", "A;B\n1;2\n")));
    ASSERT_TRUE(csv.Read());
    // The second Read starts again at the beginning, so the row count stays 1; a second Close must
    // do no harm.
    ASSERT_TRUE(csv.Read());
    EXPECT_EQ(csv.rows.size(), 1u);
    csv.Close();
    csv.Close();
}

TEST_F(CsvFileTest, ReadsTenThousandRows) {
    std::string bytes = "COMPUTER;RAUM;MAC\r\n";
    // Blanks around the room and quotes around the MAC test trimming and unquoting; row 9999 gets
    // room R3 because 9999 % 7 is 3.
    for (int i = 0; i < 10000; ++i) bytes += "pc" + std::to_string(i) + "; R" + std::to_string(i % 7) + " ;\"00:11\"\r\n";
    CCsvFile csv(kSemicolon);
    ASSERT_TRUE(csv.Load(Write("big.csv", bytes)));
    ASSERT_EQ(csv.rows.size(), 10000u);
    EXPECT_EQ(csv.Get(9999, 0), "pc9999");
    EXPECT_EQ(csv.Get(9999, 1), "R3");
    EXPECT_EQ(csv.Get(9999, 2), "00:11");
    EXPECT_EQ(csv.header.Find("mac", false), 2);
}

TEST_F(CsvFileTest, RefusesFilesAboveTheSizeBound) {
    std::string bytes = "A\n";
    // One byte over kCsvMaxFileBytes; both paths must refuse it.
    bytes.resize(kCsvMaxFileBytes + 1, 'x');
    CCsvFile csv(kSemicolon);
    EXPECT_FALSE(csv.Load(Write("huge.csv", bytes)));
    EXPECT_FALSE(csv.LoadFromBytes(bytes));
    EXPECT_TRUE(csv.header.Empty());
}

// ---------------------------------------------------------------- encrypted lines

// Plain text, marker, zero bytes up to whole blocks, encrypted and hex-encoded.
std::string EncryptLine(const std::string& text, const std::string& key, bool withMarker = true) {
    // The text is padded with zero bytes to whole 8-byte blocks, for example 13 bytes to (13 + 7)
    // / 8 * 8 = 16; an empty key selects kCsvBuiltInKey.
    std::string plain = text + (withMarker ? kCsvLineMarker : "");
    plain.resize((plain.size() + 7) / 8 * 8, '\0');
    CBlowfish cipher;
    cipher.SetKey(key.empty() ? std::string(kCsvBuiltInKey) : key);
    EXPECT_TRUE(cipher.Encrypt(plain.data(), static_cast<unsigned>(plain.size())));
    std::string hex;
    HexEncodeToString(hex, plain.data(), static_cast<unsigned>(plain.size()));
    return hex;
}

// ASCII only; shows that hex digits in lower case decrypt as well.
std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

TEST_F(CsvFileTest, EncryptedLinesReadBackThroughTheFile) {
    for (const std::string& key : {std::string(), std::string("geheim")}) {
        // The lines mix CRLF, a blank line, lower-case hex, LF and a missing final line end; the
        // second line holds a Windows-1252 ä that must come out as UTF-8 and blanks that must be
        // trimmed.
        const std::string bytes = EncryptLine("COMPUTER;RAUM", key) + "\r\n" + "\r\n" +
                                  Lower(EncryptLine(" pc1 ; R\xE4ume", key)) + "\n" + EncryptLine("pc2;A", key);
        CCsvFile csv(kSemicolon);
        csv.encrypted = true;
        csv.key = key;
        ASSERT_TRUE(csv.Load(Write("secret.csv", bytes))) << key;
        EXPECT_EQ(csv.header.Tokens(), (Tokens{"COMPUTER", "RAUM"}));
        EXPECT_EQ(Rows(csv), (std::vector<Tokens>{{"pc1", "Räume"}, {"pc2", "A"}}));
    }
}

TEST_F(CsvFileTest, EncryptedLineThatCannotBeDecryptedFailsTheLoad) {
    const std::string header = EncryptLine("A;B", "");
    const std::string good = EncryptLine("1;2", "");
    struct Case {
        const char* what;
        std::string bad;
    };
    // "partial block" keeps 12 hex digits, 6 bytes, less than one block.
    const Case cases[] = {
        {"missing marker", EncryptLine("1;2", "", false)},
        {"wrong key", EncryptLine("1;2", "other")},
        {"odd length", good.substr(1)},
        {"not hexadecimal", 'G' + good.substr(1)},
        {"partial block", good.substr(0, 12)},
        {"plain text", "1;2"},
    };
    for (const Case& c : cases) {
        // Each bad line is tried between header and good row, as a last line without line end, and
        // as the header; every placement must fail the load and leave no rows.
        for (const std::string& bytes : {header + "\n" + c.bad + "\n" + good + "\n", header + "\n" + good + "\n" + c.bad,
                                         c.bad + "\n" + good + "\n"}) {
            CCsvFile csv(kSemicolon);
            csv.encrypted = true;
            EXPECT_FALSE(csv.Load(Write("secret.csv", bytes))) << c.what;
            EXPECT_TRUE(csv.rows.empty()) << c.what;
        }
    }
}

TEST_F(CsvFileTest, DecryptBufferKeepsTheTextBeforeTheFirstMarker) {
    CCsvFile csv(kSemicolon);
    // Only the text before the first marker is kept: the marker, what follows and the zero padding
    // are dropped.
    std::string line = EncryptLine(std::string("a;b") + kCsvLineMarker + "tail", "k");
    EXPECT_TRUE(csv.DecryptBuffer(line, "k"));
    EXPECT_EQ(line, "a;b");

    std::string empty;
    EXPECT_TRUE(csv.DecryptBuffer(empty, "k"));
    EXPECT_EQ(empty, "");

    // With the wrong key the call fails and the buffer is emptied rather than left with
    // undecrypted bytes.
    std::string wrong = EncryptLine("a;b", "k");
    EXPECT_FALSE(csv.DecryptBuffer(wrong, "x"));
    EXPECT_EQ(wrong, "");
}

}  // namespace
