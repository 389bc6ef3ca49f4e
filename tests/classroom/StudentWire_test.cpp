/*
 * Checks the test wire helpers against literal wire text. WriteWireElement writes attribute values
 * and bodies in base64, and WireReader rebuilds whole elements however the bytes are split. The
 * base64 encoder and decoder give back every byte value unchanged.
 */
#include "tests/support/StudentWire.h"

#include <gtest/gtest.h>

namespace {

TEST(StudentWire, WritesTheExactWireForms) {
    struct Case {
        std::string built;
        const char* wire;
    };
    // An attribute with an empty value is left out, as user is here. Self-closing tags with
    // attributes have no space before "/>", but a tag without attributes, or one with a body,
    // keeps the space after its name.
    const Case cases[] = {
        {WriteWireElement("Pong"), "<Pong />"},
        {WriteWireElement("Ping", {{"pingtime", "30"}}), R"(<Ping pingtime="MzA="/>)"},
        {WriteWireElement("BlockPc", {{"block", "1"}}), R"(<BlockPc block="MQ=="/>)"},
        {WriteWireElement("Info", {}, "abc"), "<Info >YWJj</Info>"},
        {WriteWireElement("Identify", {{"pc", "PC1"}, {"user", ""}, {"mac", "0"}}),
         R"(<Identify pc="UEMx" mac="MA=="/>)"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.built, c.wire);
}

TEST(StudentWire, ReadsElementsWhateverTheChunking) {
    // The leading "junk" before the first '<' is skipped, so exactly three elements come out.
    const std::string stream =
        R"(junk<Ping pingtime="MzA="/><Info >YWJj</Info><Identify identified="MQ==" timeout="NQ==">QQ==</Identify>)";
    // Chunks of 1 and 7 bytes split tags and base64 text at many points; the last case feeds the
    // stream whole.
    for (size_t chunk : {size_t(1), size_t(7), stream.size()}) {
        WireReader reader;
        std::vector<WireElement> got;
        for (size_t i = 0; i < stream.size(); i += chunk) {
            reader.Feed(stream.data() + i, std::min(chunk, stream.size() - i));
            while (auto element = reader.Next()) got.push_back(*element);
        }
        ASSERT_EQ(got.size(), 3u) << chunk;
        EXPECT_EQ(got[0].name, "Ping");
        EXPECT_EQ(got[0].AttrInt("pingtime", -1), 30);
        EXPECT_EQ(got[1].body, "abc");
        EXPECT_EQ(got[2].Attr("identified"), "1");
        EXPECT_EQ(got[2].Attr("timeout"), "5");
        EXPECT_EQ(got[2].body, "A");
    }
}

TEST(StudentWire, Base64RoundTripsEveryByte) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    // Lengths 0 to 4 cover an empty input and every padding case: 1 byte takes two pad characters,
    // 2 bytes one, 3 bytes none.
    for (size_t length = 0; length < 5; ++length) {
        std::string decoded;
        ASSERT_TRUE(WireBase64Decode(WireBase64Encode(bytes.substr(0, length)), decoded));
        EXPECT_EQ(decoded, bytes.substr(0, length));
    }
    std::string decoded;
    ASSERT_TRUE(WireBase64Decode(WireBase64Encode(bytes), decoded));
    EXPECT_EQ(decoded, bytes);
    // '*' is outside the base64 alphabet, so decoding must fail.
    EXPECT_FALSE(WireBase64Decode("a*b=", decoded));
}

}  // namespace
