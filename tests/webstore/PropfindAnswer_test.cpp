/*
 * Checks ParsePropfindAnswer, which turns a WebDAV multistatus answer into PropfindItem entries
 * carrying a normalized path, a decoded name, a folder flag and a size with a flag for whether the
 * size is known, and NormalizedStorePath, which reduces a URL or path to a comparable form. The
 * cases follow one answer from Apache's mod_dav, then the rules for statuses, names, sizes and
 * refusal one at a time. A refused answer returns false and leaves the item vector empty.
 */
#include "webstore/PropfindAnswer.h"

#include <gtest/gtest.h>

namespace {

// The shape Apache's mod_dav answers in: lp1/D prefixes, a second propstat
// that lists what a folder lacks with 404.
constexpr const char kApacheListing[] = R"(<?xml version="1.0" encoding="utf-8"?>
<D:multistatus xmlns:D="DAV:" xmlns:ns0="DAV:">
<D:response xmlns:lp1="DAV:">
<D:href>/webdav.php/anna/storage/Austeilen/</D:href>
<D:propstat><D:prop><lp1:resourcetype><D:collection/></lp1:resourcetype></D:prop>
<D:status>HTTP/1.1 200 OK</D:status></D:propstat>
<D:propstat><D:prop><ns0:getcontentlength/></D:prop><D:status>HTTP/1.1 404 Not Found</D:status></D:propstat>
</D:response>
<D:response xmlns:lp1="DAV:">
<D:href>/webdav.php/anna/storage/Austeilen/Blatt%201.txt</D:href>
<D:propstat><D:prop><lp1:resourcetype/><lp1:getcontentlength>1234</lp1:getcontentlength></D:prop>
<D:status>HTTP/1.1 200 OK</D:status></D:propstat>
</D:response>
<D:response xmlns:lp1="DAV:">
<D:href>https://ww.schule.de/webdav.php/anna/storage/Austeilen/L%c3%b6sungen/</D:href>
<D:propstat><D:prop><lp1:resourcetype><D:collection/></lp1:resourcetype></D:prop>
<D:status>HTTP/1.1 200 OK</D:status></D:propstat>
</D:response>
</D:multistatus>)";

// The first href ends in a slash that the path drops, and its size is unknown because
// getcontentlength shows up only in the 404 propstat. The third href is a full URL: the scheme and
// host are dropped and %c3%b6 is decoded, so both path and name read "Lösungen".
TEST(PropfindAnswer, ApacheListingGivesPathsNamesKindsAndSizes) {
    std::vector<PropfindItem> items;
    ASSERT_TRUE(ParsePropfindAnswer(kApacheListing, items));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].path, "/webdav.php/anna/storage/Austeilen");
    EXPECT_TRUE(items[0].folder);
    EXPECT_EQ(items[1].name, "Blatt 1.txt");
    EXPECT_FALSE(items[1].folder);
    EXPECT_EQ(items[1].size, 1234);
    EXPECT_TRUE(items[1].sizeKnown);
    EXPECT_FALSE(items[0].sizeKnown);  // a folder has none
    EXPECT_EQ(items[2].path, "/webdav.php/anna/storage/Austeilen/Lösungen");
    EXPECT_EQ(items[2].name, "Lösungen");
    EXPECT_TRUE(items[2].folder);
}

// The first response has only a 404 status and no propstat, so it is dropped. In the second, the
// 403 propstat's size of 99 and its collection are ignored, so the item is a file whose size, 7,
// comes from the 200 propstat with the blanks around it trimmed. The third has no href and is
// dropped.
TEST(PropfindAnswer, OnlyResourcesAndPropertiesWithStatus200Count) {
    constexpr const char kAnswer[] = R"(<multistatus xmlns="DAV:">
<response><href>/s/gone</href><status>HTTP/1.1 404 Not Found</status></response>
<response><href>/s/f</href>
<propstat><prop><getcontentlength>99</getcontentlength><resourcetype><collection/></resourcetype></prop>
<status>HTTP/1.1 403 Forbidden</status></propstat>
<propstat><prop><getcontentlength> 7 </getcontentlength></prop><status>HTTP/1.1 200 OK</status></propstat>
</response>
<response><propstat><prop/><status>HTTP/1.1 200 OK</status></propstat></response>
</multistatus>)";
    std::vector<PropfindItem> items;
    ASSERT_TRUE(ParsePropfindAnswer(kAnswer, items));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].name, "f");
    EXPECT_FALSE(items[0].folder);
    EXPECT_EQ(items[0].size, 7);
    EXPECT_TRUE(items[0].sizeKnown);
}

// Each href comes in a response with no propstat at all, and it still gives one item. The name is
// empty when the decoded last segment holds a slash, a NUL or a backslash, or is "." or ".."; a
// query is cut off, escapes such as %41 become "A", the root has no name, and trailing slashes are
// skipped, so "/s//" is named "s".
TEST(PropfindAnswer, NamesThatAreNoSinglePathSegmentAreUnusable) {
    struct Case {
        const char* href;
        const char* name;
    };
    const Case cases[] = {
        {"/s/a%2Fb", ""},  {"/s/a%00b", ""}, {"/s/..", ""}, {"/s/%2E%2E", ""}, {"/s/.", ""},
        {"/s/x?y=1", "x"}, {"/s/%41", "A"},  {"/", ""},     {"/s//", "s"},
        // A backslash separates folders in the store's paths too: such a name would fetch another file.
        {"/s/a%5Cb", ""},  {"/s/a\\b", ""}, {"/s/..%5Cx", ""},
    };
    for (const Case& c : cases) {
        const std::string xml = std::string("<D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>") + c.href +
                                "</D:href></D:response></D:multistatus>";
        std::vector<PropfindItem> items;
        ASSERT_TRUE(ParsePropfindAnswer(xml, items)) << c.href;
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].name, c.name) << c.href;
    }
}

TEST(PropfindAnswer, BadSizesCountAsNoSize) {
    // A sign, trailing letters, an empty text, a number of 23 digits and a hex prefix are all
    // rejected.
    for (const char* size : {"-5", "12abc", "", "99999999999999999999999", "0x10"}) {
        const std::string xml = std::string("<multistatus><response><href>/f</href><propstat><prop><getcontentlength>") +
                                size + "</getcontentlength></prop><status>HTTP/1.1 200 OK</status></propstat>"
                                       "</response></multistatus>";
        std::vector<PropfindItem> items;
        ASSERT_TRUE(ParsePropfindAnswer(xml, items));
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].size, 0) << size;
        // A size that cannot be read is unknown, not an empty file: a
        // download of it is bounded by the maximum instead.
        EXPECT_FALSE(items[0].sizeKnown) << size;
    }
}

// The vector starts with a stale item, so each refusal is also shown to clear it. The inputs are
// empty text, text that is not XML, an HTML page, an unclosed document and a document whose
// DOCTYPE declares an external entity.
TEST(PropfindAnswer, AnythingButAMultistatusDocumentIsRefused) {
    for (const char* text : {"", "not xml", "<html><body>Login</body></html>", "<multistatus><response>",
                             "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><x>&e;</x>"}) {
        std::vector<PropfindItem> items{{"/old", "old", false, 1}};
        EXPECT_FALSE(ParsePropfindAnswer(text, items)) << text;
        EXPECT_TRUE(items.empty());
    }
}

// Scheme, host and port are dropped, escapes are decoded and a trailing slash is removed; a bare
// host gives "/".
TEST(PropfindAnswer, PathsOfOneResourceCompareEqualHoweverSpelt) {
    EXPECT_EQ(NormalizedStorePath("https://h:1/a/B%20c/"), "/a/B c");
    EXPECT_EQ(NormalizedStorePath("/a/B%20c"), "/a/B c");
    EXPECT_EQ(NormalizedStorePath("https://h"), "/");
    EXPECT_EQ(NormalizedStorePath("/"), "/");
}

}  // namespace
