/*
 * Tests the slash-separated path helpers on a small settings tree loaded from bytes. Reads never
 * create nodes. Writes create missing steps as last children, and a path that cannot be resolved
 * or created leaves the document unchanged. Tests compare the saved bytes and Modified before and
 * after an operation to show whether it changed anything.
 */
#include "schooldata/XmlTools.h"

#include "schooldata/XmlDocument.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// A settings document: Config holding A (with C), an empty element, a
// number, a text and an element with children.
constexpr std::string_view kSettings =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
    "<Root>\r\n"
    "  <Config>\r\n"
    "    <A>\r\n"
    "      <C>c</C>\r\n"
    "    </A>\r\n"
    "    <Empty/>\r\n"
    "    <Text>5</Text>\r\n"
    "    <Name>M\xFCller</Name>\r\n"
    "  </Config>\r\n"
    "</Root>\r\n";

class XmlToolsTest : public ::testing::Test {
protected:
    // The ASSERT stops the test when the settings bytes do not load. config is then the Config
    // element that every path below is relative to.
    void SetUp() override {
        XmlLoadResult result = LoadRootFromBytes(kSettings);
        ASSERT_EQ(result.status, XmlLoadStatus::Ok);
        root = result.root;
        config = root.FindChild("Config");
    }

    // Writes the text through ChildAutoCreate and then clears Modified, so each table case starts
    // unmodified and any later change comes from the call under test.
    void SetConfigText(std::string_view name, std::string_view text) {
        config.ChildAutoCreate(name).SetText(text);
        root.OwnerDocument().SetModified(false);
    }

    // A document that cannot be saved gives an empty string, so the before-and-after comparisons
    // still fail visibly.
    std::string Saved() const { return root.OwnerDocument().SaveToBytes().value_or(""); }
    bool Modified() const { return root.OwnerDocument().Modified(); }

    IXMLRootType root;
    IXMLNode config;
};

// Paths are case-sensitive and relative, and one trailing slash is accepted but a leading or
// doubled slash is not. A (which has element children) reads as the default, while Empty reads as
// an empty string. The empty path finds config itself.
TEST_F(XmlToolsTest, ReadStringFindsByPathAndNeverCreates) {
    struct Case {
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"A/C", "c"},       {"A/C/", "c"},        {"A/B", "dflt"}, {"Empty", ""},
        {"Name", "Müller"}, {"A", "dflt"},        {"/A/C", "dflt"}, {"A//C", "dflt"},
        {"a/c", "dflt"},    {"Missing/X", "dflt"},
    };
    std::string before = Saved();
    for (const Case& c : cases)
        EXPECT_EQ(XmlReadString(config, c.path, "dflt"), c.expected) << c.path;
    EXPECT_EQ(Saved(), before);
    EXPECT_FALSE(Modified());
    EXPECT_TRUE(XmlPathExists(config, "A/C"));
    EXPECT_TRUE(XmlPathExists(config, "A/C/"));
    EXPECT_FALSE(XmlPathExists(config, "A/B"));
    EXPECT_EQ(XmlFindPath(config, ""), config);
}

// Only an optional sign and decimal digits within the int32 range convert, and surrounding
// whitespace is allowed. 2147483648 is one past INT32_MAX and gives the default, as do hex
// prefixes, trailing letters and two signs.
TEST_F(XmlToolsTest, ReadIntConvertsSignedDecimalTextOrGivesTheDefault) {
    struct Case {
        const char* text;
        int32_t expected;
    };
    const Case cases[] = {
        {"-3", -3},          {"12abc", 99},       {" 7 ", 7},          {"+8", 8},
        {"", 99},            {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN},
        {"2147483648", 99},  {"0x10", 99},        {"$10", 99},         {"+-1", 99},
    };
    for (const Case& c : cases) {
        SetConfigText("Int", c.text);
        EXPECT_EQ(XmlReadInt(config, "Int", 99), c.expected) << '"' << c.text << '"';
    }
    EXPECT_EQ(XmlReadInt(config, "Missing", 42), 42);
}

// The true words are matched case-insensitively after trimming whitespace, and anything else,
// including empty and 'true', is false. A missing path gives the default, but Empty reads false
// even when the default is true.
TEST_F(XmlToolsTest, ReadBoolKnowsTheTrueWordsAndTreatsEmptyAsFalse) {
    struct Case {
        const char* text;
        bool expected;
    };
    const Case cases[] = {
        {"1", true},      {"on", true},   {"On", true},  {"EIN", true},  {"an", true},   {"j", true},
        {" ja\t", true},  {"y", true},    {"YES", true}, {"", false},    {"0", false},   {"true", false},
        {"2", false},     {"nein", false}, {"off", false}, {"jaa", false},
    };
    for (const Case& c : cases) {
        SetConfigText("Flag", c.text);
        EXPECT_EQ(XmlReadBool(config, "Flag", true), c.expected) << '"' << c.text << '"';
        EXPECT_EQ(XmlStrToBool(c.text), c.expected) << '"' << c.text << '"';
    }
    EXPECT_TRUE(XmlReadBool(config, "Missing", true));
    EXPECT_FALSE(XmlReadBool(config, "Missing", false));
    EXPECT_FALSE(XmlReadBool(config, "Empty", true));
    EXPECT_FALSE(XmlReadBool(config, "A", false));
}

// New lands after Name, the last existing child. Ints are written in decimal and bools as 1 and 0.
// A trailing slash in a write path is accepted as in reads.
TEST_F(XmlToolsTest, WriteCreatesMissingStepsAsLastChildren) {
    XmlWriteString(config, "New/Deeper", "x");
    EXPECT_TRUE(Modified());
    std::vector<IXMLNode> children = config.ChildElements();
    EXPECT_EQ(children.back().NodeName(), "New");
    EXPECT_EQ(XmlReadString(config, "New/Deeper", ""), "x");
    EXPECT_NE(Saved().find("    <Name>M\xFCller</Name>\r\n    <New>\r\n      <Deeper>x</Deeper>\r\n    </New>\r\n"),
              std::string::npos);

    XmlWriteInt(config, "A/Number", -17);
    XmlWriteBool(config, "A/Yes", true);
    XmlWriteBool(config, "A/No", false);
    XmlWriteString(config, "A/C/", "");
    EXPECT_EQ(XmlReadString(config, "A/Number", ""), "-17");
    EXPECT_EQ(XmlReadString(config, "A/Yes", ""), "1");
    EXPECT_EQ(XmlReadString(config, "A/No", ""), "0");
    EXPECT_EQ(XmlReadString(config, "A/C", "dflt"), "");
    EXPECT_EQ(XmlReadInt(config, "A/Number", 0), -17);
}

// Leading or doubled slashes, invalid names and a step below an element holding text (Text/Below)
// cannot complete. The bytes are compared after each write to show that no partial step was left
// behind.
TEST_F(XmlToolsTest, WritesThatCannotCompleteChangeNothing) {
    const char* paths[] = {"/A", "A//B", "Fresh//B", "/", "A/a b", "Fresh/1x", "Text/Below", "Fresh/Ł"};
    std::string before = Saved();
    for (const char* path : paths) {
        XmlWriteString(config, path, "x");
        EXPECT_FALSE(XmlNodeByPath(config, path)) << path;
        EXPECT_EQ(Saved(), before) << path;
    }
    XmlWriteString(config, "", "x");   // the node itself is never written
    XmlWriteString(config, "A", "x");  // holds elements, has no text to replace
    EXPECT_EQ(Saved(), before);
    EXPECT_FALSE(Modified());
}

// An existing node is returned without marking Modified. A missing element is created directly
// under the given node, and that does mark it.
TEST_F(XmlToolsTest, NodeByPathReturnsExistingOrCreatedElement) {
    EXPECT_EQ(XmlNodeByPath(config, ""), config);
    EXPECT_EQ(XmlNodeByPath(config, "A/C"), XmlFindPath(config, "A/C"));
    EXPECT_FALSE(Modified());
    IXMLNode created = XmlNodeByPath(root, "Room");
    EXPECT_TRUE(created);
    EXPECT_EQ(created.Parent(), root);
    EXPECT_TRUE(Modified());
}

// A default-constructed node acts as an empty tree. Reads give their defaults, lookups give empty
// nodes, and writes return without effect.
TEST_F(XmlToolsTest, NoNodeBehavesAsAnEmptyTree) {
    IXMLNode none;
    EXPECT_EQ(XmlReadString(none, "A", "d"), "d");
    EXPECT_EQ(XmlReadInt(none, "A", 5), 5);
    EXPECT_TRUE(XmlReadBool(none, "A", true));
    EXPECT_FALSE(XmlPathExists(none, "A"));
    EXPECT_FALSE(XmlNodeByPath(none, "A"));
    EXPECT_FALSE(XmlFindChild(none, "A"));
    XmlWriteString(none, "A", "x");
    XmlWriteInt(none, "A", 1);
    XmlWriteBool(none, "A", true);
}

// A removed element keeps its subtree readable, but writes below it neither change it nor set
// Modified.
TEST_F(XmlToolsTest, WriteBelowADeletedNodeDoesNothing) {
    IXMLNode a = XmlFindPath(config, "A");
    ASSERT_TRUE(config.RemoveChild(a));
    root.OwnerDocument().SetModified(false);
    XmlWriteString(a, "C", "changed");
    XmlWriteString(a, "New", "x");
    EXPECT_EQ(XmlReadString(a, "C", ""), "c");
    EXPECT_FALSE(XmlPathExists(a, "New"));
    EXPECT_FALSE(Modified());
}

}  // namespace
