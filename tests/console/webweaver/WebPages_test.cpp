// The addresses of the platform's and the filter's pages, and how they are
// opened: the desktop's opener with the address as one argument.
#include "console/webweaver/WebPages.h"

#include "tests/support/RecordingProgramStarter.h"
#include "ui/HelpFile.h"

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

TEST(WebPages, PagesOpenWithTheDesktopOpenerAsOneArgument) {
    orvtest::RecordingProgramStarter starter;
    EXPECT_FALSE(OpenTfkPage("  "));
    EXPECT_TRUE(starter.calls.empty());
    EXPECT_TRUE(OpenTfkPage(" Filter.Example/a b\"; rm -rf ~ "));
    ASSERT_EQ(starter.calls.size(), 1u);
    EXPECT_EQ(starter.calls[0].path, kDocumentOpener);
    EXPECT_EQ(starter.calls[0].parameters, QuoteArgument("http://filter.example/a b\"; rm -rf ~"));
    EXPECT_FALSE(starter.calls[0].wait);
}

}  // namespace
