/*
 * Tests for TKemCmd, one protocol element with a name, an attribute text of base64 values and a
 * base64 body. Setters convert UTF-8 to Windows-1252 and encode it into the attribute text or
 * body, and GetText writes the wire form. Getters decode, convert back to UTF-8, and read numbers
 * and booleans from that text. Parse takes one element from the front of a string and removes it,
 * while ParseFrom leaves the element viewing the caller's buffer until a change, a copy or Detach
 * gives it its own text.
 */
#include "classroom/KemCmd.h"

#include "base/Base64.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// An element whose attribute text is exactly attrs, as a peer sent it.
TKemCmd Received(const std::string& attrs, const std::string& body = {}) {
    // Without a body the element is self-closing, and a body adds the end tag.
    std::string wire = "<E " + attrs + (body.empty() ? "/>" : ">" + body + "</E>");
    TKemCmd cmd;
    EXPECT_TRUE(cmd.Parse(wire)) << attrs;
    // The attribute text must come back exactly as given, so these inputs cannot be ones Parse
    // would trim.
    EXPECT_EQ(cmd.AttrText(), attrs);
    return cmd;
}

TEST(KemCmd, WritesTheWireForm) {
    struct Case {
        const char* what;
        std::function<void(TKemCmd&)> build;
        const char* text;
    };
    // A name without attributes writes a blank before the slash or closing bracket, while one with
    // attributes closes directly after the last value. GetText writes an empty string when Name is
    // empty, whatever attributes or body are set.
    const Case cases[] = {
        {"no attributes", [](TKemCmd& c) { c.Name = "Pong"; }, "<Pong />"},
        {"uint attribute", [](TKemCmd& c) { c.Name = "Ping"; c.SetAttrUInt("pingtime", 30); },
         R"(<Ping pingtime="MzA="/>)"},
        {"bool attribute", [](TKemCmd& c) { c.Name = "BlockPc"; c.SetAttrBool("block", true); },
         R"(<BlockPc block="MQ=="/>)"},
        {"body without attributes", [](TKemCmd& c) { c.Name = "Info"; c.SetBodyText("abc"); }, "<Info >YWJj</Info>"},
        {"attributes and body",
         [](TKemCmd& c) {
             c.Name = "Identify";
             c.SetAttrBool("identified", true);
             c.SetAttrInt("timeout", 5);
             c.SetBodyText("abc");
         },
         R"(<Identify identified="MQ==" timeout="NQ==">YWJj</Identify>)"},
        {"negative int", [](TKemCmd& c) { c.Name = "GetScreen"; c.SetAttrInt("pos", -1); },
         R"(<GetScreen pos="LTE="/>)"},
        {"false bool", [](TKemCmd& c) { c.Name = "BlockPc"; c.SetAttrBool("block", false); },
         R"(<BlockPc block="MA=="/>)"},
        {"umlauts travel as Windows-1252",
         [](TKemCmd& c) { c.Name = "Identify"; c.SetAttr("name", "M\xC3\xBCller"); c.SetBodyText("Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln"); },
         R"(<Identify name="TfxsbGVy">R3L832UgYXVzIEv2bG4=</Identify>)"},
        {"euro sign is one byte", [](TKemCmd& c) { c.Name = "E"; c.SetAttr("v", "\xE2\x82\xAC" "5"); }, R"(<E v="gDU="/>)"},
        {"empty name writes nothing", [](TKemCmd& c) { c.SetAttr("a", "1"); c.SetBodyText("x"); }, ""},
    };
    // Umlaut cases show UTF-8 converted to Windows-1252 before encoding, so each umlaut and the
    // euro sign take one byte.
    for (const Case& c : cases) {
        TKemCmd cmd;
        c.build(cmd);
        EXPECT_EQ(cmd.GetText(), c.text) << c.what;
    }
}

TEST(KemCmd, TextsComeBackAsUtf8) {
    TKemCmd cmd;
    cmd.Name = "Identify";
    cmd.SetAttr("name", "M\xC3\xBCller");
    cmd.SetBodyText("Gr\xC3\xBC\xC3\x9F" "e");
    EXPECT_EQ(cmd.GetAttr("name"), "M\xC3\xBCller");
    EXPECT_EQ(cmd.GetBodyText(), "Gr\xC3\xBC\xC3\x9F" "e");

    // A character that Windows-1252 lacks cannot travel.
    cmd.SetAttr("pc", "\xE2\x94\x82");
    EXPECT_EQ(cmd.GetAttr("pc"), "?");
}

TEST(KemCmd, ParsesOneElementFromTheFront) {
    struct Case {
        const char* input;
        bool complete;
        const char* name;
        const char* attrs;
        const char* body;
        const char* left;
    };
    // Junk before the first element is dropped, and blanks around the name and attribute text are
    // trimmed. An end tag in another case leaves the head parsed and the body pending. Nameless
    // heads such as <> and < /> are skipped, and text without an element leaves only an unfinished
    // head.
    const Case cases[] = {
        {"<Pong />", true, "Pong", "", "", ""},
        {R"(xyz<Ping pingtime="MzA="/>)", true, "Ping", R"(pingtime="MzA=")", "", ""},
        {"<Info >YWJj</Info><Pong />", true, "Info", "", "YWJj", "<Pong />"},
        {"<A>x</a>", false, "A", "", "", "x</a>"},
        {"<Name/>", true, "Name", "", "", ""},
        {"<Name>b</Name>", true, "Name", "", "b", ""},
        {"<\t Set  a=\"MQ==\"  b=\"MA==\" \r/>tail", true, "Set", "a=\"MQ==\"  b=\"MA==\"", "", "tail"},
        {"<B  x=\"eA==\"  > body </B>", true, "B", "x=\"eA==\"", " body ", ""},
        {"<A x/ >YQ==</A>", true, "A", "x/", "YQ==", ""},
        {"no element here", false, "", "", "", ""},
        {"", false, "", "", "", ""},
        {"abc<Pin", false, "", "", "", "<Pin"},
        {"<>junk< />more<Pong />", true, "Pong", "", "", ""},
    };
    for (const Case& c : cases) {
        TKemCmd cmd;
        std::string buffer = c.input;
        EXPECT_EQ(cmd.Parse(buffer), c.complete) << c.input;
        EXPECT_EQ(cmd.Name, c.name) << c.input;
        EXPECT_EQ(cmd.AttrText(), c.attrs) << c.input;
        EXPECT_EQ(cmd.Body(), c.body) << c.input;
        EXPECT_EQ(buffer, c.left) << c.input;
    }
}

TEST(KemCmd, ParseResumesAPendingBody) {
    TKemCmd cmd;
    std::string buffer = "<Info >YW";
    EXPECT_FALSE(cmd.Parse(buffer));
    // The pending state stays in cmd after the head, so the buffer holds only the body and the
    // next Parse resumes it.
    EXPECT_EQ(buffer, "YW");
    buffer += "Jj</In";
    // A partial end tag is not yet an end, so the call still waits.
    EXPECT_FALSE(cmd.Parse(buffer));
    buffer += "fo><Pong />";
    EXPECT_TRUE(cmd.Parse(buffer));
    EXPECT_EQ(cmd.GetBodyText(), "abc");
    // Text after the end tag stays for the next element.
    EXPECT_EQ(buffer, "<Pong />");
}

TEST(KemCmd, GetTextReadsBackAsTheSameElement) {
    // Odd names and attribute texts with slashes, bare names or blanks inside quotes must survive
    // a write and a second parse unchanged.
    const char* inputs[] = {
        R"(<Identify identified="MQ==" timeout="NQ==">YWJj</Identify>)",
        "<A x/ >YQ==</A>",
        "<A/ />",
        "<x</x >b</x</x>",
        "<E  a  b=\"c d\"  />",
    };
    for (const char* input : inputs) {
        std::string buffer = input;
        TKemCmd first;
        ASSERT_TRUE(first.Parse(buffer)) << input;
        std::string again = first.GetText();
        TKemCmd second;
        ASSERT_TRUE(second.Parse(again)) << input;
        // GetText's output must be consumed whole as exactly one element.
        EXPECT_TRUE(again.empty()) << input;
        EXPECT_EQ(second.Name, first.Name) << input;
        EXPECT_EQ(second.AttrText(), first.AttrText()) << input;
        EXPECT_EQ(second.Body(), first.Body()) << input;
    }
}

TEST(KemCmd, FindsAttributesByExactName) {
    struct Case {
        const char* attrs;
        const char* name;
        bool present;
        const char* value;
    };
    // Names match whole and in exact case, and the first of repeated names wins. Unquoted values
    // and an unterminated quote still read, and a bare name is present with an empty value. A
    // blank inside a value is skipped, while a stray quote, a bad character or an extra equals
    // sign gives an empty value. Decoded text ends at its first zero byte.
    const Case cases[] = {
        {R"(vorname="QQ==" name="Qg==")", "vorname", true, "A"},
        {R"(vorname="QQ==" name="Qg==")", "name", true, "B"},
        {R"(vorname="QQ==" name="Qg==")", "Name", false, ""},
        {R"(vorname="QQ==" name="Qg==")", "vor", false, ""},
        {R"(a="QQ==" a="Qg==")", "a", true, "A"},
        {R"(a=QQ== b=Qg==)", "b", true, "B"},
        {R"(pack del="MQ==")", "pack", true, ""},
        {R"(pack del="MQ==")", "del", true, "1"},
        {R"(a="YWJj)", "a", true, "abc"},
        {R"(a="Y WJj" b="Qg==")", "b", true, "B"},
        {R"(a="Y WJj" b="Qg==")", "a", true, "abc"},
        {R"(a="YW"Jj" b="Qg==")", "a", true, ""},
        {R"(a= b="Qg==")", "a", true, ""},
        {R"(a="YW*j")", "a", true, ""},
        {R"(a="YQBi")", "a", true, "a"},
        {R"(x="=" a=="QQ==")", "a", true, ""},
    };
    for (const Case& c : cases) {
        const TKemCmd cmd = Received(c.attrs);
        EXPECT_EQ(cmd.HasAttr(c.name), c.present) << c.attrs << " / " << c.name;
        EXPECT_EQ(cmd.GetAttr(c.name), c.value) << c.attrs << " / " << c.name;
    }
}

// Handlers read attributes mostly in the order they are written, which is
// read entry by entry; any other order, a name read twice, a name written
// twice or an entry of another form must give what the rules give.
TEST(KemCmd, AttributesReadInAnyOrderAreWhatTheRulesGive) {
    const char* const texts[] = {
        R"(a="QQ==" b="Qg==" c="Qw==")",
        R"(a="QQ==" a="Qg==" b="Qw==")",
        R"(a="QQ==" b=Qg== a="Qw==")",
        R"(b="QQ==" a="Y WJj" b="Qg==")",
        R"(pc="MQ==" p="MA==" pcx="MQ==" c="MA==")",
        R"(a="QQ==" ab="Qg==" ba="Qw==")",
        R"(a="QQ==" x="=" a=="Qw==")",
        R"(a="QQ=="  b="Qg==" a"="Qw==")",
        R"(a="QQ==" b="Q"g==" c="Qw==")",
        R"(a0="MA==" a1="MQ==" a2="Mg==" a3="Mw==" a4="NA==" a5="NQ==" a6="Ng==" a7="Nw==" a8="OA==" a9="OQ==")",
    };
    // Orders include reverse, repeats, names that prefix others, a full run of ten entries and the
    // empty name.
    const std::vector<std::vector<std::string>> orders = {
        {"a", "b", "c"},
        {"c", "b", "a"},
        {"a", "a", "b", "b"},
        {"b", "a", "b", "a"},
        {"a", "x", "a", "a="},
        {"pc", "p", "pcx", "c", "pc"},
        {"a", "ab", "ba", "b"},
        {"a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9", "a0"},
        {"a0", "a2", "a1", "a9"},
        {"", "a", "b"},
    };
    for (const char* text : texts) {
        for (const auto& order : orders) {
            // values is asked only GetAttr and presence only HasAttr, so each keeps its own
            // reading to compare byRules against.
            const TKemCmd values = Received(text);
            const TKemCmd presence = Received(text);
            // Asking for no name first makes the element read by the rules
            // alone.
            const TKemCmd byRules = Received(text);
            EXPECT_FALSE(byRules.HasAttr(""));
            for (const std::string& name : order) {
                EXPECT_EQ(byRules.GetAttr(name), values.GetAttr(name)) << text << " / " << name;
                EXPECT_EQ(byRules.HasAttr(name), presence.HasAttr(name)) << text << " / " << name;
            }
        }
    }
}

TEST(KemCmd, ReadsBooleanWords) {
    struct Case {
        const char* value;
        bool defaultValue;
        bool expected;
    };
    // In upper, lower or mixed case, 1, j, y, on, an and ein read true, and 0, n, off and aus read
    // false. Any other word, the empty value and a leading blank give the default.
    const Case cases[] = {
        {"1", false, true},   {"j", false, true},    {"Y", false, true},    {"on", false, true},
        {"AN", false, true},  {"EIN", false, true},  {"0", true, false},    {"N", true, false},
        {"off", true, false}, {"Aus", true, false},  {"yes", false, false}, {"yes", true, true},
        {"ja", false, false}, {"", true, true},      {"", false, false},    {"2", true, true},
        {" 1", false, false}, {"ein ", true, true},
    };
    for (const Case& c : cases) {
        const TKemCmd cmd = Received("v=\"" + TBase64::EncodeString(c.value) + "\"");
        EXPECT_EQ(cmd.GetAttrBool("v", c.defaultValue), c.expected) << '"' << c.value << '"';
    }
    const TKemCmd none = Received("w=\"MQ==\"");
    // A missing attribute gives the default either way.
    EXPECT_TRUE(none.GetAttrBool("v", true));
    EXPECT_FALSE(none.GetAttrBool("v", false));
}

TEST(KemCmd, ReadsNumbersLikeStrtolButClamped) {
    constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();
    constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();
    constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();
    struct Case {
        const char* value;
        int32_t int32;
        int64_t int64;
    };
    // Both readers skip leading whitespace, take an optional sign and leading digits, and stop at
    // the first non-digit, so text without digits gives 0, not the default. GetAttrInt clamps to
    // the 32-bit range and GetAttrInt64 to the 64-bit range. For example, 2147483648 reads as
    // 2147483647 through GetAttrInt but unchanged through GetAttrInt64.
    const Case cases[] = {
        {"30", 30, 30},
        {"", 0, 0},
        {"abc", 0, 0},
        {"-", 0, 0},
        {"-7x", -7, -7},
        {" \t\r\n+12", 12, 12},
        {"007", 7, 7},
        {"1 2", 1, 1},
        {"2147483647", kMax32, 2147483647},
        {"2147483648", kMax32, 2147483648LL},
        {"-2147483648", kMin32, -2147483648LL},
        {"-2147483649", kMin32, -2147483649LL},
        {"99999999999", kMax32, 99999999999LL},
        {"-99999999999", kMin32, -99999999999LL},
        {"9223372036854775807", kMax32, kMax64},
        {"9223372036854775808", kMax32, kMax64},
        {"-9223372036854775808", kMin32, kMin64},
        {"-99999999999999999999999", kMin32, kMin64},
        {"4294967295", kMax32, 4294967295LL},
    };
    for (const Case& c : cases) {
        const TKemCmd cmd = Received("v=\"" + TBase64::EncodeString(c.value) + "\"");
        EXPECT_EQ(cmd.GetAttrInt("v", -5), c.int32) << '"' << c.value << '"';
        EXPECT_EQ(cmd.GetAttrInt64("v", -5), c.int64) << '"' << c.value << '"';
    }
    const TKemCmd none = Received("w=\"MzA=\"");
    // Only a missing attribute gives the default.
    EXPECT_EQ(none.GetAttrInt("v", -5), -5);
    EXPECT_EQ(none.GetAttrInt64("v", -5), -5);
}

// The first entries of the index live in the element itself and later ones
// elsewhere; every entry must be found on both sides of that boundary, also
// in a copy and after a removal.
TEST(KemCmd, FindsEveryAttributeOfALongAttributeText) {
    std::string attrs;
    // Twenty entries, a0 to a19, hold the values 100 to 119.
    for (int i = 0; i < 20; ++i)
        attrs += (i ? " a" : "a") + std::to_string(i) + "=\"" + TBase64::EncodeString(std::to_string(100 + i)) + "\"";
    TKemCmd cmd = Received(attrs);
    // Removing two entries before the copy checks that the copy's index reflects the removals.
    cmd.RemoveAttr("a3");
    cmd.RemoveAttr("a12");
    const TKemCmd copy = cmd;
    for (int i = 0; i < 20; ++i) {
        const std::string name = 'a' + std::to_string(i);
        const bool removed = i == 3 || i == 12;
        EXPECT_EQ(copy.HasAttr(name), !removed) << name;
        // A removed name reads as the default -1, and the others read back 100 + i.
        EXPECT_EQ(copy.GetAttrInt(name, -1), removed ? -1 : 100 + i) << name;
    }
}

TEST(KemCmd, SettingAnAttributeReplacesItAtTheEnd) {
    struct Case {
        const char* what;
        std::function<void(TKemCmd&)> change;
        const char* attrs;
    };
    // Each built entry starts with a blank, and setting a known name removes it and appends the
    // new entry at the end. An empty value only removes, an empty name does nothing, and names are
    // trimmed. RemoveAttr takes the entry together with the blank that separates it.
    const Case cases[] = {
        {"append", [](TKemCmd& c) { c.SetAttr("a", "1"); c.SetAttr("b", "2"); }, R"( a="MQ==" b="Mg==")"},
        {"set twice", [](TKemCmd& c) { c.SetAttr("a", "1"); c.SetAttr("a", "2"); }, R"( a="Mg==")"},
        {"replaced moves to the end",
         [](TKemCmd& c) { c.SetAttr("a", "1"); c.SetAttr("b", "2"); c.SetAttr("a", "3"); }, R"( b="Mg==" a="Mw==")"},
        {"empty value removes", [](TKemCmd& c) { c.SetAttr("a", "1"); c.SetAttr("b", "2"); c.SetAttr("a", ""); },
         R"( b="Mg==")"},
        {"empty value on a missing name", [](TKemCmd& c) { c.SetAttr("a", ""); }, ""},
        {"empty name", [](TKemCmd& c) { c.SetAttr("", "1"); }, ""},
        {"name is trimmed", [](TKemCmd& c) { c.SetAttr("a", "1"); c.SetAttr(" a ", "2"); }, R"( a="Mg==")"},
        {"remove takes the blank after the entry",
         [](TKemCmd& c) { c.SetAttr("a", "1"); c.SetAttr("b", "2"); c.SetAttr("c", "3"); c.RemoveAttr("b"); },
         R"( a="MQ==" c="Mw==")"},
        {"remove of the last entry", [](TKemCmd& c) { c.SetAttr("a", "1"); c.SetAttr("b", "2"); c.RemoveAttr("b"); },
         R"( a="MQ==")"},
        {"last entry replaced twice",
         [](TKemCmd& c) { c.SetAttr("a", "1"); c.SetAttr("b", "2"); c.SetAttr("b", "3"); c.SetAttr("b", "4"); },
         R"( a="MQ==" b="NA==")"},
        {"remove of a missing name", [](TKemCmd& c) { c.SetAttr("a", "1"); c.RemoveAttr("ab"); }, R"( a="MQ==")"},
    };
    for (const Case& c : cases) {
        TKemCmd cmd;
        cmd.Name = "SetBlock";
        c.change(cmd);
        EXPECT_EQ(cmd.AttrText(), c.attrs) << c.what;
    }
}

// A received element views its buffer; changing it, copying it or letting
// the buffer go leaves it intact.
TEST(KemCmd, AnElementParsedFromAViewOwnsItsTextsOnceChangedCopiedOrDetached) {
    std::string buffer = R"(<Set a="MQ==" b="Mg==" c="Mw==">Ym9keQ==</Set>)";
    TKemCmd viewing;
    size_t consumed = 0;
    // ParseFrom leaves buffer unchanged and reports in consumed how much of it the element took,
    // so the same buffer can be parsed three times.
    ASSERT_TRUE(viewing.ParseFrom(buffer, consumed, nullptr));
    EXPECT_EQ(consumed, buffer.size());
    TKemCmd copy = viewing;
    TKemCmd changed;
    ASSERT_TRUE(changed.ParseFrom(buffer, consumed, nullptr));
    // Changing one attribute and removing another must give changed its own attribute text and
    // body.
    changed.SetAttr("b", "9");
    changed.RemoveAttr("a");
    TKemCmd detached;
    ASSERT_TRUE(detached.ParseFrom(buffer, consumed, nullptr));
    detached.Detach();
    EXPECT_EQ(viewing.GetAttr("b"), "2");
    // Every element read below must no longer depend on this buffer.
    buffer.assign(buffer.size(), 'X');

    EXPECT_EQ(copy.GetText(), R"(<Set a="MQ==" b="Mg==" c="Mw==">Ym9keQ==</Set>)");
    // c stays in place, a is gone and b moves to the end with its new value, and parsed attribute
    // text keeps no leading blank, unlike text built by SetAttr.
    EXPECT_EQ(changed.AttrText(), R"(c="Mw==" b="OQ==")");
    EXPECT_EQ(changed.GetBodyText(), "body");
    EXPECT_EQ(changed.GetAttr("c"), "3");
    EXPECT_EQ(detached.GetAttr("a"), "1");
    EXPECT_EQ(detached.GetBodyText(), "body");
}

TEST(KemCmd, ClearEmptiesTheElement) {
    TKemCmd cmd;
    cmd.Name = "E";
    cmd.SetAttr("a", "1");
    cmd.SetBodyText("x");
    // Clear resets name, attributes and body, so GetText then writes nothing.
    cmd.Clear();
    EXPECT_TRUE(cmd.Name.empty());
    EXPECT_TRUE(cmd.AttrText().empty());
    EXPECT_TRUE(cmd.Body().empty());
    EXPECT_EQ(cmd.GetText(), "");
}

TEST(KemCmd, ByteBodiesTravelUnconverted) {
    const unsigned char bytes[] = {0x00, 0xFC, 0x80, 0xFF, 'a', 0x00, 0x0A};
    TKemCmd cmd;
    cmd.Name = "WriteFile";
    cmd.SetBodyBytes(bytes, sizeof bytes);
    // Bytes are encoded as they are, with no code page conversion, so zero bytes and bytes above
    // 127 survive.
    EXPECT_EQ(cmd.Body(), "APyA/2EACg==");
    unsigned char out[65536];
    // length enters as capacity and leaves as the count of decoded bytes.
    int length = sizeof out;
    EXPECT_EQ(cmd.GetBodyBytes(out, length), TBase64::kComplete);
    ASSERT_EQ(length, static_cast<int>(sizeof bytes));
    EXPECT_EQ(std::memcmp(out, bytes, sizeof bytes), 0);

    // A zero length or a null pointer leaves an empty body.
    cmd.SetBodyBytes(bytes, 0);
    EXPECT_TRUE(cmd.Body().empty());
    cmd.SetBodyBytes(nullptr, 5);
    EXPECT_TRUE(cmd.Body().empty());
}

TEST(KemCmd, GetBodyBytesReportsTheBytesDecoded) {
    struct Case {
        const char* body;
        int capacity;
        int result;
        int length;
        const char* bytes;
    };
    // A clean decode gives kComplete, and trailing line breaks give kIncomplete with the byte
    // already decoded. A bad character gives kInvalid with length 0, and an empty body gives 0. A
    // capacity of 2 gives -1 with length set to the 3 bytes needed, while a capacity of exactly 3
    // suffices.
    const Case cases[] = {
        {"YWJj", 65536, TBase64::kComplete, 3, "abc"},
        {"YQ==\r\n", 65536, TBase64::kIncomplete, 1, "a"},
        {"YW*j", 65536, TBase64::kInvalid, 0, ""},
        {"", 65536, 0, 0, ""},
        {"YWJj", 2, -1, 3, ""},
        {"YWJj", 3, TBase64::kComplete, 3, "abc"},
    };
    for (const Case& c : cases) {
        const TKemCmd cmd = Received("", c.body);
        std::string out(65536, '#');
        int length = c.capacity;
        EXPECT_EQ(cmd.GetBodyBytes(out.data(), length), c.result) << c.body;
        EXPECT_EQ(length, c.length) << c.body;
        if (c.result >= 0) {
            EXPECT_EQ(out.substr(0, length), c.bytes) << c.body;
        }
    }
}

TEST(KemCmd, BodyTextEndsAtItsFirstZeroByte) {
    // Decoded text stops at the first zero byte, a one-byte value comes back in its two-byte UTF-8
    // form, and an invalid body reads as empty.
    const TKemCmd cmd = Received("", "YQBi");
    EXPECT_EQ(cmd.GetBodyText(), "a");
    EXPECT_EQ(Received("", "/A==").GetBodyText(), "\xC3\xBC");
    EXPECT_EQ(Received("", "YW*j").GetBodyText(), "");
}

// An element type that refills itself on Clear, as the advert does: a
// received element must carry only what arrived.
class SelfFillingCmd : public TKemCmd {
public:
    // Refills Name and a pc attribute after the base reset, so a Parse that called this virtual
    // Clear would leave pc behind.
    void Clear() override {
        TKemCmd::Clear();
        Name = "Advertise";
        SetAttr("pc", "own");
    }
    bool Parse(std::string& buffer) override {
        // Only an Advertise element counts as parsed.
        Name.clear();
        return TKemCmd::Parse(buffer) && Name == "Advertise";
    }
};

TEST(KemCmd, ParseResetsWithTheBaseClear) {
    SelfFillingCmd cmd;
    // cmd now holds the self-filled pc attribute, and the parsed element must carry only action.
    cmd.Clear();
    std::string buffer = R"(<Advertise action="Z2V0"/>)";
    ASSERT_TRUE(cmd.Parse(buffer));
    EXPECT_FALSE(cmd.HasAttr("pc"));
    EXPECT_EQ(cmd.GetAttr("action"), "get");
}

}  // namespace
