/*
 * Tests the XML file that stores registry keys and values. ParseRegistryDocument reads a Registry
 * root holding Key elements, which hold Value elements, into a RegistryDocument, and
 * SerializeRegistryDocument writes one back. Each value keeps its data as raw bytes next to a type
 * number, so text, numbers and binary data all become byte strings. The parser accepts only a
 * narrow part of XML; on failure it returns false, sets an error message and leaves no keys.
 * Helpers normalise key paths and compare names.
 */
#include "platform/RegistryFile.h"

#include <gtest/gtest.h>

namespace {

using namespace plat;

RegistryValue Value(std::string name, std::uint32_t type, std::string data) {
    return RegistryValue{std::move(name), type, std::move(data)};
}

TEST(RegistryFile, ParsesEveryFormAnAdministratorMayWrite) {
    // A byte order mark, an XML declaration, a comment, both quote styles, entity and numeric
    // references, and a self-closing Key are all accepted.
    const char* text =
        "\xEF\xBB\xBF<?xml version='1.0' encoding='utf-8'?>\n"
        "<!-- set by the installer -->\n"
        "<Registry>\n"
        "  <Key path=\"SOFTWARE\\ORV\\VANDEL\">\n"
        "    <Value name=\"Raum\" type=\"REG_SZ\" data=\"R&#228;um &amp; &lt;1&gt; &quot;x&quot; &apos;\"/>\n"
        "    <Value name='KvOnly' type='REG_DWORD' data='4294967295' />\n"
        "    <Value name=\"Blob\" type=\"3\" hex=\"00ff10\"/>\n"
        "    <Value name=\"Big\" type=\"REG_QWORD\" data=\"258\"/>\n"
        "  </Key>\n"
        "  <Key path=\"Software\\ORV\\Files\"/>\n"
        "</Registry>\n";
    RegistryDocument document;
    std::string error;
    ASSERT_TRUE(ParseRegistryDocument(text, document, &error)) << error;
    ASSERT_EQ(document.keys.size(), 2u);
    const RegistryKey& key = document.keys[0];
    ASSERT_EQ(key.values.size(), 4u);
    // REG_SZ data is stored as UTF-8 with references replaced and no terminating NUL added.
    EXPECT_EQ(key.values[0], Value("Raum", kRegSz, "R\xC3\xA4um & <1> \"x\" '"));
    // 4294967295, the largest DWORD, is stored as four 0xFF bytes.
    EXPECT_EQ(key.values[1], Value("KvOnly", kRegDword, std::string("\xFF\xFF\xFF\xFF", 4)));
    // The hex attribute gives raw bytes, and the type number 3 equals kRegBinary.
    EXPECT_EQ(key.values[2], Value("Blob", kRegBinary, std::string("\x00\xFF\x10", 3)));
    // 258 is 0x0102, stored low byte first in eight bytes: 0x02, 0x01, then six zeros.
    EXPECT_EQ(key.values[3], Value("Big", kRegQword, std::string("\x02\x01\0\0\0\0\0\0", 8)));
    EXPECT_TRUE(document.keys[1].values.empty());
}

TEST(RegistryFile, EveryValueSurvivesWritingAndReading) {
    RegistryDocument document;
    // The parser rejects invalid UTF-8 and raw line feeds, so values with markup, CR LF, an
    // embedded NUL, invalid UTF-8 or a control character must be written in some form that still
    // reads back unchanged. So must a DWORD of the wrong length, an unknown type number and a name
    // holding a backslash and an equals sign.
    document.keys.push_back(RegistryKey{
        "SOFTWARE\\ORV\\VANDEL",
        {
            Value("Umlaute", kRegSz, "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F \xE2\x82\xAC"),
            Value("Markup", kRegSz, "a&b<c>d\"e'f\tg\r\nh"),
            Value("WithNul", kRegSz, std::string("text\0", 5)),
            Value("NotUtf8", kRegExpandSz, "\xE4%PATH%"),
            Value("Control", kRegSz, "bell\x07"),
            Value("Dword", kRegDword, std::string("\x01\x00\x00\x00", 4)),
            Value("ShortDword", kRegDword, std::string("\x01\x02", 2)),
            Value("Empty", kRegSz, ""),
            Value("Other", 12345, "xyz"),
            Value("C:\\Program Files\\x=1.exe", kRegSz, "1.0.0.0"),
        }});
    // A key with an empty path stands for the root.
    document.keys.push_back(RegistryKey{"", {Value("AtRoot", kRegNone, "")}});
    document.keys.push_back(RegistryKey{"Software\\Empty", {}});

    const std::string text = SerializeRegistryDocument(document);
    RegistryDocument again;
    std::string error;
    ASSERT_TRUE(ParseRegistryDocument(text, again, &error)) << error << "\n" << text;
    EXPECT_EQ(again, document);
    // Writing the parsed copy gives the same text, so the output is stable.
    EXPECT_EQ(SerializeRegistryDocument(again), text);
}

TEST(RegistryFile, RejectsAnythingOutsideItsFormat) {
    struct Case { const char* why; std::string text; };
    // The root must be Registry with no attributes or text. A Key needs exactly a path with
    // non-empty backslash-separated parts. Paths and value names must differ beyond ASCII case. A
    // Value needs a type and exactly one of data or hex, and no content. A DWORD must be a number
    // that fits in 32 bits, and hex must be pairs of digits. An ampersand must start a known
    // entity or a reference to a valid character other than NUL. DOCTYPE, CDATA, processing
    // instructions, other encodings and text after the root are refused.
    const Case cases[] = {
        {"empty file", ""},
        {"no root", "<?xml version=\"1.0\"?>"},
        {"other root", "<Reg/>"},
        {"root prefix only", "<RegistryX/>"},
        {"unclosed root", "<Registry>"},
        {"two roots", "<Registry/><Registry/>"},
        {"text in root", "<Registry>x</Registry>"},
        {"attribute on root", "<Registry a=\"1\"/>"},
        {"unknown element", "<Registry><Other/></Registry>"},
        {"value outside key", "<Registry><Value name=\"a\" type=\"1\" data=\"\"/></Registry>"},
        {"key without path", "<Registry><Key/></Registry>"},
        {"key with extra attribute", "<Registry><Key path=\"a\" x=\"1\"/></Registry>"},
        {"key path with slash", "<Registry><Key path=\"a/b\"/></Registry>"},
        {"key path with empty part", "<Registry><Key path=\"a\\\\b\"/></Registry>"},
        {"key path with trailing separator", "<Registry><Key path=\"a\\\"/></Registry>"},
        {"same key twice in other case", "<Registry><Key path=\"A\"/><Key path=\"a\"/></Registry>"},
        {"same value twice", "<Registry><Key path=\"a\"><Value name=\"v\" type=\"1\" data=\"\"/>"
                             "<Value name=\"V\" type=\"1\" data=\"\"/></Key></Registry>"},
        {"value without type", "<Registry><Key path=\"a\"><Value name=\"v\" data=\"\"/></Key></Registry>"},
        {"value with data and hex", "<Registry><Key path=\"a\"><Value name=\"v\" type=\"1\" data=\"\" hex=\"\"/></Key></Registry>"},
        {"value without data", "<Registry><Key path=\"a\"><Value name=\"v\" type=\"1\"/></Key></Registry>"},
        {"value with content", "<Registry><Key path=\"a\"><Value name=\"v\" type=\"1\" data=\"\"></Value></Key></Registry>"},
        {"unknown type name", "<Registry><Key path=\"a\"><Value name=\"v\" type=\"REG_TEXT\" data=\"\"/></Key></Registry>"},
        {"negative type", "<Registry><Key path=\"a\"><Value name=\"v\" type=\"-1\" data=\"\"/></Key></Registry>"},
        {"dword too large", "<Registry><Key path=\"a\"><Value name=\"v\" type=\"REG_DWORD\" data=\"4294967296\"/></Key></Registry>"},
        {"dword not a number", "<Registry><Key path=\"a\"><Value name=\"v\" type=\"REG_DWORD\" data=\"1x\"/></Key></Registry>"},
        {"data for binary", "<Registry><Key path=\"a\"><Value name=\"v\" type=\"REG_BINARY\" data=\"1\"/></Key></Registry>"},
        {"odd hex", "<Registry><Key path=\"a\"><Value name=\"v\" type=\"3\" hex=\"123\"/></Key></Registry>"},
        {"bad hex digit", "<Registry><Key path=\"a\"><Value name=\"v\" type=\"3\" hex=\"0G\"/></Key></Registry>"},
        {"signed hex", "<Registry><Key path=\"a\"><Value name=\"v\" type=\"3\" hex=\"+1\"/></Key></Registry>"},
        {"unknown entity", "<Registry><Key path=\"&nbsp;\"/></Registry>"},
        {"bare ampersand", "<Registry><Key path=\"a&b\"/></Registry>"},
        {"reference to NUL", "<Registry><Key path=\"a&#0;\"/></Registry>"},
        {"reference past Unicode", "<Registry><Key path=\"&#x110000;\"/></Registry>"},
        {"raw less-than", "<Registry><Key path=\"a<b\"/></Registry>"},
        {"raw line feed", "<Registry><Key path=\"a\nb\"/></Registry>"},
        {"unterminated value", "<Registry><Key path=\"a/></Registry>"},
        {"attribute twice", "<Registry><Key path=\"a\" path=\"b\"/></Registry>"},
        {"attributes not separated", "<Registry><Key path=\"a\"path=\"b\"/></Registry>"},
        {"wrong end tag", "<Registry><Key path=\"a\"></Registry></Key>"},
        {"invalid UTF-8", "<Registry><Key path=\"\xE4\"/></Registry>"},
        {"doctype", "<!DOCTYPE x><Registry/>"},
        {"cdata", "<Registry><![CDATA[x]]></Registry>"},
        {"processing instruction", "<Registry><?x?></Registry>"},
        {"unterminated comment", "<Registry/><!-- x"},
        {"double hyphen in comment", "<Registry/><!-- a -- b -->"},
        {"other encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Registry/>"},
        {"declaration after start", " <Registry/><?xml version=\"1.0\"?>"},
        {"text after root", "<Registry/>x"},
    };
    for (const Case& c : cases) {
        RegistryDocument document;
        std::string error;
        // Each case must fail, give a reason and leave the document without keys.
        EXPECT_FALSE(ParseRegistryDocument(c.text, document, &error)) << c.why;
        EXPECT_FALSE(error.empty()) << c.why;
        EXPECT_TRUE(document.keys.empty()) << c.why;
    }
}

TEST(RegistryFile, RejectsAFileAboveTheSizeLimit) {
    std::string text = "<Registry/>";
    // The rest of the text is valid, so only the added blanks, kMaxRegistryFileSize of them, make
    // it fail.
    text.append(kMaxRegistryFileSize, ' ');
    RegistryDocument document;
    EXPECT_FALSE(ParseRegistryDocument(text, document));
}

TEST(RegistryFile, KeyPathsAreNormalised) {
    struct Case { const char* in; bool ok; const char* out; };
    // Slashes become backslashes, separators at either end are dropped, and "" and "/" both mean
    // the root. Doubled separators and control characters fail. The file itself accepts only the
    // backslash form, as the "key path with slash" case shows.
    const Case cases[] = {
        {"SOFTWARE/ORV/VANDEL", true, "SOFTWARE\\ORV\\VANDEL"},
        {"\\SOFTWARE\\ORV\\", true, "SOFTWARE\\ORV"},
        {"Software/ORV\\Files", true, "Software\\ORV\\Files"},
        {"", true, ""},
        {"/", true, ""},
        {"A//B", false, ""},
        {"A\\\\B", false, ""},
        {"A\x01", false, ""},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(NormalizeRegistryKeyPath(c.in, out), c.ok) << c.in;
        if (c.ok) {
            // The output is checked only when normalising succeeded.
            EXPECT_EQ(out, c.out) << c.in;
        }
    }
}

TEST(RegistryFile, NamesCompareWithoutAsciiCaseOnly) {
    EXPECT_TRUE(RegistryNamesEqual("Software\\ORV\\Files", "SOFTWARE\\orv\\files"));
    EXPECT_FALSE(RegistryNamesEqual("\xC3\xA4", "\xC3\x84"));  // ä and Ä are two names
    // A name that is a prefix of another is not equal to it.
    EXPECT_FALSE(RegistryNamesEqual("ab", "abc"));
}

TEST(RegistryFile, AKeyExistsWhenAKeyBelowItIsStored) {
    RegistryDocument document;
    document.keys.push_back(RegistryKey{"SOFTWARE\\ORV\\VANDEL", {}});
    // A key exists when it is stored, or when a stored path starts with it followed by a
    // separator, compared without ASCII case; the root "" counts as existing. A partial part such
    // as "OR" and a key deeper than any stored one do not.
    EXPECT_TRUE(document.KeyExists("software\\orv"));
    EXPECT_TRUE(document.KeyExists("SOFTWARE\\ORV\\VANDEL"));
    EXPECT_TRUE(document.KeyExists(""));
    EXPECT_FALSE(document.KeyExists("SOFTWARE\\OR"));
    EXPECT_FALSE(document.KeyExists("SOFTWARE\\ORV\\VANDEL\\X"));
}

}  // namespace
