// The addresses of the platform's and the filter's pages, and how they are
// opened: the desktop's opener (a fake one on the PATH) with the address as
// one argument, and a box naming the address when it is missing or fails.
#include "console/webweaver/WebPages.h"

#include "tests/support/FakeOpener.h"
#include "tests/support/RecordingMessageBoxes.h"

#include <gtest/gtest.h>

namespace {

TEST(WebPages, TfkAddressIsTrimmedLowerCasedAndKeepsAScheme) {
    struct Case {
        const char* server;
        const char* address;  // nullptr: none
    };
    const Case cases[] = {
        {"  SRV.Schule.DE  ", "http://srv.schule.de"},
        {"tfk.example", "http://tfk.example"},
        {"HTTPS://Filter.Example/Admin", "https://filter.example/admin"},
        {"http://filter.example", "http://filter.example"},
        {"Fïlter-ÄÖÜ.de", "http://fïlter-äöü.de"},
        {"", nullptr},
        {"   ", nullptr},
    };
    for (const Case& c : cases) {
        const auto address = TfkPageAddress(c.server);
        // The presence check runs first and streams the server text, so a wrong "none" names its
        // input; the value is compared only when both sides have one.
        EXPECT_EQ(address.has_value(), c.address != nullptr) << c.server;
        if (address && c.address) {
            EXPECT_EQ(*address, c.address);
        }
    }
}

TEST(WebPages, WebWeaverAddressGetsTheSecureSchemeUnlessItHasOne) {
    struct Case {
        const char* server;
        const char* address;
    };
    const Case cases[] = {
        {"ww.Schule.de", "https://ww.Schule.de"},
        {"HTTP://ww.schule.de", "HTTP://ww.schule.de"},
        {"Https://ww.schule.de", "Https://ww.schule.de"},
        {" ww.schule.de ", "https://ww.schule.de"},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const auto address = WebWeaverPageAddress(c.server);
        EXPECT_EQ(address.has_value(), c.address != nullptr) << c.server;
        if (address && c.address) {
            EXPECT_EQ(*address, c.address);
        }
    }
}

// The fake opener records each argument list it is started with, and the recording boxes catch any
// message box so none appears.
TEST(WebPages, PagesOpenWithTheDesktopOpenerAsOneArgument) {
    orvtest::RecordingMessageBoxes boxes;
    orvtest::FakeOpener opener;
    // A blank server gives no address, so the call returns false and the opener never runs.
    EXPECT_FALSE(OpenTfkPage("  "));
    EXPECT_TRUE(opener.Calls().empty());
    // The quote, semicolon, tilde and inner space survive in a single argument, which shows the
    // address reaches the opener as one argv entry and not as shell text; only the outer spaces
    // are trimmed.
    EXPECT_TRUE(OpenTfkPage(" Filter.Example/a b\"; rm -rf ~ "));
    using Calls = std::vector<std::vector<std::string>>;
    // WaitForCalls waits until the started opener has reported one call.
    EXPECT_EQ(opener.WaitForCalls(1), (Calls{{"http://filter.example/a b\"; rm -rf ~"}}));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST(WebPages, AMissingOrFailingOpenerIsToldWithTheAddress) {
    struct Case {
        int exitCode;
        bool started;
        const char* why;
    };
    // kMissing leaves the opener off the PATH, so nothing starts and the box names the absent
    // program; the other codes are exit statuses quoted in the box.
    const Case cases[] = {
        {orvtest::FakeOpener::kMissing, false, "Das Programm xdg-open wurde nicht gefunden."},
        {4, true, "xdg-open meldet den Fehler 4."},
        {3, true, "xdg-open meldet den Fehler 3."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        orvtest::RecordingMessageBoxes boxes;
        orvtest::FakeOpener opener(c.exitCode);
        // The call still returns true because an address exists; the failure is reported only
        // through the box.
        EXPECT_TRUE(OpenTfkPage("filter.schule.de"));
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].caption, "Fehler");
        EXPECT_EQ(boxes.Shown()[0].text,
                  std::string("Die Seite konnte nicht geöffnet werden:\r\nhttp://filter.schule.de\r\n") + c.why);
        // Only a started opener records a call.
        EXPECT_EQ(opener.Calls().size(), c.started ? 1u : 0u);
    }
}

}  // namespace
