/*
 * Checks that ReadAdvertSettings takes the advert target, advert port, timeout and TCP server port
 * from the system configuration the fixture writes and loads, using defaults for absent values.
 */
#include "classroom/Advertiser.h"

#include "schooldata/ConfigFiles.h"
#include "tests/support/SchoolFixture.h"

#include <gtest/gtest.h>

namespace {

class AdvertSettingsTest : public orvtest::SchoolFixture {};

TEST_F(AdvertSettingsTest, SettingsComeFromTheSystemConfiguration) {
    struct Case {
        std::string xml;
        std::string target;
        int advertPort, timeoutMs, tcpPort;
    };
    const Case cases[] = {
        {"", "255.255.255.255", 4875, 10000, 4875},
        {"    <AdvertiseIP>10.1.255.255</AdvertiseIP>\r\n    <AdvertisePort>5000</AdvertisePort>\r\n"
         "    <AdvertiseTimeout>500</AdvertiseTimeout>\r\n    <TcpCtrlServerPort>0</TcpCtrlServerPort>\r\n",
         "10.1.255.255", 5000, 500, 0},
        // Values that are no port turn the adverts off and let the server take any port.
        {"    <AdvertisePort>70000</AdvertisePort>\r\n    <TcpCtrlServerPort>-1</TcpCtrlServerPort>\r\n",
         "255.255.255.255", 0, 10000, 0},
    };
    for (const Case& c : cases) {
        // Each case rewrites and reloads the configuration, so nothing carries over from the case
        // before. 70000 lies above 65535 and -1 below 0, and both read as 0.
        WriteSystemConfig(c.xml);
        ASSERT_TRUE(LoadSystemConfig());
        const AdvertSettings settings = ReadAdvertSettings();
        EXPECT_EQ(settings.target, c.target) << c.xml;
        EXPECT_EQ(settings.advertPort, c.advertPort) << c.xml;
        EXPECT_EQ(settings.timeoutMs, c.timeoutMs) << c.xml;
        EXPECT_EQ(settings.tcpPort, c.tcpPort) << c.xml;
    }
}

}  // namespace
