/*
 * Checks the building of a WebWeaver store address from a server, a user and a folder, the test
 * for an http or https scheme at the start of a text, and percent-decoding as the inverse of
 * segment encoding. The address cases show how the server is tidied and given a scheme, and how
 * the user and each folder segment are encoded.
 */
#include "webstore/WebWeaverAddress.h"

#include <gtest/gtest.h>

namespace {

// The host is lowercased, including non-ASCII letters, which are kept unencoded; https is added
// when no scheme is given, while http and a port are kept; surrounding blanks and a trailing slash
// are trimmed. Backslashes and slashes both part folders, empty, "." and ".." segments are
// dropped, so "../../ben/storage" stays under anna/storage, and every segment and the user are
// percent-encoded, with a slash in the user becoming %2F.
TEST(WebWeaverAddress, IsBuiltFromServerUserAndFolder) {
    struct Case {
        const char* server;
        const char* user;
        const char* folder;
        const char* address;
    };
    const Case cases[] = {
        {"ww.schule.de", "anna", "", "https://ww.schule.de/webdav.php/anna/storage"},
        {"WW.Schule.DE", "anna", "", "https://ww.schule.de/webdav.php/anna/storage"},
        {"HTTPS://WW.Schule.de", "anna", "", "https://ww.schule.de/webdav.php/anna/storage"},
        {"https://ww.schule.de", "anna", "", "https://ww.schule.de/webdav.php/anna/storage"},
        {"http://ww.schule.de", "anna", "", "http://ww.schule.de/webdav.php/anna/storage"},
        {"Http://ww.schule.de:8080", "anna", "", "http://ww.schule.de:8080/webdav.php/anna/storage"},
        {"  ww.schule.de/  ", "anna", "", "https://ww.schule.de/webdav.php/anna/storage"},
        {"ww.schule.de\\portal", "anna", "", "https://ww.schule.de/portal/webdav.php/anna/storage"},
        {"ww.schule.de", "anna", "Klasse 5a", "https://ww.schule.de/webdav.php/anna/storage/Klasse%205a"},
        {"ww.schule.de", "anna", "Kurse\\Mathe\\Blatt", "https://ww.schule.de/webdav.php/anna/storage/Kurse/Mathe/Blatt"},
        {"ww.schule.de", "anna", "\\Kurse/Mathe\\\\", "https://ww.schule.de/webdav.php/anna/storage/Kurse/Mathe"},
        {"ww.schule.de", "anna", "Übungen/Größe", "https://ww.schule.de/webdav.php/anna/storage/%C3%9Cbungen/Gr%C3%B6%C3%9Fe"},
        {"ww.schule.de", "anna", "a#b?c%d", "https://ww.schule.de/webdav.php/anna/storage/a%23b%3Fc%25d"},
        {"ww.schule.de", "anna", "../../ben/storage", "https://ww.schule.de/webdav.php/anna/storage/ben/storage"},
        {"ww.schule.de", "anna", "./x/.", "https://ww.schule.de/webdav.php/anna/storage/x"},
        {"ww.schule.de", "Max Müller", "", "https://ww.schule.de/webdav.php/Max%20M%C3%BCller/storage"},
        {"ww.schule.de", "max.mueller-2_x~", "", "https://ww.schule.de/webdav.php/max.mueller-2_x~/storage"},
        {"ww.schule.de", "a/b", "", "https://ww.schule.de/webdav.php/a%2Fb/storage"},
        {"ÄÖÜ.de", "anna", "", "https://äöü.de/webdav.php/anna/storage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.server << " | " << c.user << " | " << c.folder);
        EXPECT_EQ(WebWeaverStoreAddress(c.server, c.user, c.folder), c.address);
    }
}

// The scheme must start the text and be followed by "://"; "https:/x" and a text with a leading
// blank are not recognised.
TEST(WebWeaverAddress, SchemeIsRecognisedInAnyCase) {
    struct Case {
        const char* text;
        bool scheme;
    };
    const Case cases[] = {{"http://x", true},  {"HTTPS://x", true}, {"hTtP://", true}, {"https:/x", false},
                          {"ftp://x", false},  {"x.de", false},     {"", false},       {" https://x", false}};
    for (const Case& c : cases) EXPECT_EQ(StartsWithHttpScheme(c.text), c.scheme) << c.text;
}

// The round trip holds for "%", "+", "&", "=" and for bytes that are not valid UTF-8. A cut-off
// escape such as "%4" and one with non-hex digits such as "%zz" are kept as they stand, while
// valid ones next to them are decoded.
TEST(WebWeaverAddress, DecodingUndoesEncoding) {
    const std::string names[] = {"Blatt 1.txt", "Lösung (neu).pdf", "100%", "a+b=c&d", std::string("\x01\xff", 2)};
    for (const std::string& name : names) EXPECT_EQ(PercentDecode(PercentEncodeSegment(name)), name);
    EXPECT_EQ(PercentDecode("%4"), "%4");
    EXPECT_EQ(PercentDecode("%zz%41%c3%a4"), "%zzAä");
}

}  // namespace
