/*
 * Tests the classroom advertisement record and its peer list. They cover the exact wire form of
 * get, del and find requests, which input Parse accepts, how attributes read from a datagram are
 * cleaned and capped, and case-insensitive comparison and lookup. They also cover the bound on
 * list size, expiry through an injected clock, comma text and the expiry formula. The fixture sets
 * an own network identity before each test, and request builders and Clear take pc and user from
 * it. Peer turns attributes into a stored advert the way a received datagram would arrive.
 */
#include "classroom/KemAdvertiser.h"

#include "base/LockDiscipline.h"
#include "classroom/AdvertConstants.h"
#include "classroom/NetworkIdentity.h"
#include "tests/support/StudentWire.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

class KemAdvertiserTest : public ::testing::Test {
protected:
    // Request builders and Clear fill pc and user from this identity; TearDown sets it back to
    // null so later tests start without one.
    void SetUp() override {
        const NetworkIdentity identity{"TEACHER", "lehrer", {"192.0.2.10"}};
        SetOwnNetworkIdentity(&identity);
    }
    void TearDown() override { SetOwnNetworkIdentity(nullptr); }
};

// A stored advert as it arrives from another console.
TKemAdvertiser Peer(const std::string& ip, const WireAttrs& attrs, int port = 4875) {
    TKemAdvertiser advert;
    // EXPECT_TRUE rather than ASSERT_TRUE, because gtest's ASSERT macros only work in functions
    // returning void and Peer returns the advert.
    EXPECT_TRUE(ReadAdvertDatagram(WriteWireElement("Advertise", attrs), advert));
    // Sender address and port are set after reading, so they come from these arguments and not
    // from anything in the datagram text.
    advert.SenderIp = ip;
    advert.SenderPort = port;
    return advert;
}

TEST_F(KemAdvertiserTest, RequestsHaveTheirExactWireForm) {
    // Pins the get request once as a literal; the cases below compare against WriteWireElement, so
    // they check attribute order and values without repeating encoded text.
    EXPECT_EQ(BuildAdvertiseGetCmd(), R"(<Advertise pc="VEVBQ0hFUg==" user="bGVocmVy" action="Z2V0"/>)");
    struct Case {
        std::string built;
        WireAttrs expected;
    };
    // The find cases show klasse and raum are trimmed, raum is written before klasse although
    // klasse is the first argument, and an empty raum leaves that attribute out.
    const Case cases[] = {
        {BuildAdvertiseGetCmd(), {{"pc", "TEACHER"}, {"user", "lehrer"}, {"action", "get"}}},
        {BuildAdvertiseDelCmd(), {{"pc", "TEACHER"}, {"user", "lehrer"}, {"action", "del"}}},
        {BuildAdvertiseFindCmd("  5a ", " R101 "),
         {{"pc", "TEACHER"}, {"user", "lehrer"}, {"action", "find"}, {"raum", "R101"}, {"klasse", "5a"}}},
        {BuildAdvertiseFindCmd("5a", ""), {{"pc", "TEACHER"}, {"user", "lehrer"}, {"action", "find"}, {"klasse", "5a"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.built, WriteWireElement("Advertise", c.expected));
}

TEST_F(KemAdvertiserTest, ClearRefillsNameAndOwnNames) {
    TKemAdvertiser advert;
    advert.SetRaum("R1");
    advert.SenderIp = "10.0.0.1";
    advert.SenderPort = 9;
    // Clear keeps only pc and user from the own identity, so the raum set above is gone and the
    // sender fields return to empty and zero.
    advert.Clear();
    EXPECT_EQ(advert.GetText(), WriteWireElement("Advertise", {{"pc", "TEACHER"}, {"user", "lehrer"}}));
    EXPECT_EQ(advert.SenderIp, "");
    EXPECT_EQ(advert.SenderPort, 0);
}

TEST_F(KemAdvertiserTest, ParseTakesOnlyACompleteAdvertiseElement) {
    struct Case {
        std::string text;
        bool accepted;
    };
    // Leading junk before the element is skipped, the element name must match "Advertise" exactly
    // in case, and an open tag or body without its end is rejected, as are empty and element-free
    // input.
    const Case cases[] = {
        {WriteWireElement("Advertise", {{"pc", "X"}}), true},
        {"junk" + WriteWireElement("Advertise", {{"pc", "X"}}), true},
        {WriteWireElement("advertise", {{"pc", "X"}}), false},
        {WriteWireElement("ADVERTISE", {{"pc", "X"}}), false},
        {WriteWireElement("Ping", {{"pc", "X"}}), false},
        {"<Advertise pc=\"WA==\">body-without-end", false},
        {"<Advertise pc=\"WA==\"", false},
        {"", false},
        {"garbage without any element", false},
    };
    for (const Case& c : cases) {
        TKemAdvertiser advert;
        // Each case copies its text into a mutable buffer, so one case's parse cannot change the
        // text another case uses.
        std::string buffer = c.text;
        EXPECT_EQ(advert.Parse(buffer), c.accepted) << c.text;
    }
}

TEST_F(KemAdvertiserTest, ParseAfterAPartialElementStartsAfresh) {
    TKemAdvertiser advert;
    std::string partial = "<Advertise pc=\"WA==\">unfinished";
    // A rejected partial element must not be carried over; the next complete element parses on its
    // own and its pc "Y" is what GetPc returns.
    EXPECT_FALSE(advert.Parse(partial));
    std::string next = WriteWireElement("Advertise", {{"pc", "Y"}});
    ASSERT_TRUE(advert.Parse(next));
    EXPECT_EQ(advert.GetPc(), "Y");
}

TEST_F(KemAdvertiserTest, DatagramKeepsOnlyKnownCleanedAttributes) {
    // The pc value mixes CR, LF, a control byte and 500 extra characters, so both cleaning and
    // truncation are exercised.
    const std::string hostile = "evil\r\n<1> LogStart\x01" + std::string(500, 'A');
    TKemAdvertiser advert;
    ASSERT_TRUE(ReadAdvertDatagram(WriteWireElement("Advertise", {{"pc", hostile},
                                                                  {"user", "u\tx"},
                                                                  {"other", "zzz"},
                                                                  {"server", "4876"},
                                                                  {"pclist", std::string(5000, 'P')}}),
                                   advert));
    // Every kept text value has no byte below 0x20 after cleaning.
    for (const std::string& value : {advert.GetPc(), advert.GetUser(), advert.GetPcList()}) {
        for (const char c : value)
            EXPECT_GE(static_cast<unsigned char>(c), 0x20);
    }
    // The pc is cut to kAdvertTextMax characters plus a three-character marker; pclist below shows
    // that marker is "..." after kAdvertPcListMax characters.
    EXPECT_LE(advert.GetPc().size(), kAdvertTextMax + 3);
    // A tab inside a value becomes '?', so "u\tx" reads back as "u?x".
    EXPECT_EQ(advert.GetUser(), "u?x");
    // Attributes the record does not know, such as "other", are dropped, while server is read as
    // the number 4876.
    EXPECT_FALSE(advert.HasAttr("other"));
    EXPECT_EQ(advert.GetServer(), 4876);
    EXPECT_EQ(advert.GetPcList(), std::string(kAdvertPcListMax, 'P') + "...");
}

TEST_F(KemAdvertiserTest, DatagramWithoutNamesDoesNotTakeOurs) {
    TKemAdvertiser advert;
    // An action that cannot be decoded reads as empty, and pc and user absent from a datagram stay
    // empty instead of taking the own identity as Clear does.
    ASSERT_TRUE(ReadAdvertDatagram(R"(<Advertise action="!!notbase64" raum="UjE="/>)", advert));
    EXPECT_EQ(advert.GetPc(), "");
    EXPECT_EQ(advert.GetUser(), "");
    EXPECT_EQ(advert.GetAction(), "");
    EXPECT_EQ(advert.GetRaum(), "R1");
}

TEST_F(KemAdvertiserTest, DisplayTextJoinsClassAndTeacher) {
    struct Case {
        std::string klasse, lehrer, expected;
    };
    // Both parts join as klasse, two spaces, then lehrer in parentheses; a part alone is shown
    // without separators and two empty parts give an empty string.
    const Case cases[] = {{"5a", "Mayer", "5a  (Mayer)"}, {"5a", "", "5a"}, {"", "Mayer", "Mayer"}, {"", "", ""}};
    for (const Case& c : cases) {
        TKemAdvertiser advert;
        advert.SetKlasse(c.klasse);
        advert.SetLehrer(c.lehrer);
        EXPECT_EQ(advert.GetDisplayText(), c.expected);
    }
}

TEST_F(KemAdvertiserTest, SameAsIgnoresCaseOfNamesButNotSender) {
    // Wire texts are Windows-1252: "R\xe4" is "Rä", "R\xc4" is "RÄ".
    const TKemAdvertiser a = Peer("10.0.0.2", {{"pc", "pc1"}, {"raum", "R\xe4"}, {"server", "1"}, {"action", "add"}});
    EXPECT_TRUE(a.SameAs(&a));
    EXPECT_FALSE(a.SameAs(nullptr));
    const TKemAdvertiser upper = Peer("10.0.0.2", {{"pc", "PC1"}, {"raum", "R\xc4"}, {"server", "1"}, {"pclist", "X"}});
    // pc and raum compare without regard to case, including the Windows-1252 umlaut pair, and
    // differing action and pclist do not make adverts different.
    EXPECT_TRUE(a.SameAs(&upper));
    const TKemAdvertiser otherIp = Peer("10.0.0.3", {{"pc", "pc1"}, {"raum", "R\xe4"}, {"server", "1"}});
    const TKemAdvertiser otherPort = Peer("10.0.0.2", {{"pc", "pc1"}, {"raum", "R\xe4"}, {"server", "1"}}, 1);
    const TKemAdvertiser otherServer = Peer("10.0.0.2", {{"pc", "pc1"}, {"raum", "R\xe4"}, {"server", "2"}});
    // Sender address, sender port and advertised server each make two adverts different even when
    // the names match.
    EXPECT_FALSE(a.SameAs(&otherIp));
    EXPECT_FALSE(a.SameAs(&otherPort));
    EXPECT_FALSE(a.SameAs(&otherServer));
}

TEST_F(KemAdvertiserTest, ListKeepsOneEntryPerConsoleServing) {
    TKemAdvList list;
    EXPECT_TRUE(list.AddOrUpdate(Peer("10.0.0.2", {{"pc", "A"}, {"raum", "R1"}, {"klasse", "5a"}})));
    // AddOrUpdate returns true only when the list changed, so re-adding an identical advert
    // returns false.
    EXPECT_FALSE(list.AddOrUpdate(Peer("10.0.0.2", {{"pc", "A"}, {"raum", "R1"}, {"klasse", "5a"}})));
    // The same room from another console takes over the entry.
    EXPECT_TRUE(list.AddOrUpdate(Peer("10.0.0.3", {{"pc", "B"}, {"raum", "r1"}})));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.FindByRaum("R1")->GetPc(), "B");
    // A withdrawal (pc only) clears the room and class of the sender's entry.
    EXPECT_TRUE(list.AddOrUpdate(Peer("10.0.0.3", {{"pc", "B"}, {"action", "del"}})));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_FALSE(list.FindByRaum("R1"));
    EXPECT_EQ(list.FindByPc("b")->GetAction(), "del");
    // Lookups by pc ignore case, as "b" finding B shows, and an empty pc matches no entry.
    EXPECT_FALSE(list.FindByPc(""));
}

TEST_F(KemAdvertiserTest, LoopbackEntriesAreKeptButNeverFound) {
    TKemAdvList list;
    // Three loopback adverts differing only in sender port end up as one entry.
    for (int i = 0; i < 3; ++i)
        list.AddOrUpdate(Peer("127.0.0.1", {{"pc", "A"}, {"raum", "R1"}, {"klasse", "5a"}}, 4000 + i));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_TRUE(list.Get(0));
    // Get returns the loopback entry by index, while GetPeer, the Find lookups and
    // IndexOfDisplayText all skip it.
    EXPECT_FALSE(list.GetPeer(0));
    EXPECT_FALSE(list.FindByRaum("R1"));
    EXPECT_FALSE(list.FindByPc("A"));
    EXPECT_EQ(list.IndexOfDisplayText("5a"), -1);
    // A real console with the same room gets an entry of its own.
    EXPECT_TRUE(list.AddOrUpdate(Peer("10.0.0.2", {{"pc", "B"}, {"raum", "R1"}})));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.FindByRaum("R1")->GetPc(), "B");
}

TEST_F(KemAdvertiserTest, AFloodOfDistinctAdvertsIsBounded) {
    TKemAdvList list;
    for (size_t i = 0; i < kAdvertPeersMax + 50; ++i)
        list.AddOrUpdate(Peer("10.0.0.2", {{"pc", "PC" + std::to_string(i)}}));
    // Fifty adverts beyond kAdvertPeersMax leave the count at the cap.
    EXPECT_EQ(static_cast<size_t>(list.Count()), kAdvertPeersMax);
    // A known console is still updated.
    EXPECT_TRUE(list.AddOrUpdate(Peer("10.0.0.2", {{"pc", "PC0"}, {"raum", "R9"}})));
    EXPECT_EQ(list.FindByRaum("R9")->GetPc(), "PC0");
}

TEST_F(KemAdvertiserTest, DisplayTextLookupIgnoresCase) {
    TKemAdvList list;
    list.AddOrUpdate(Peer("10.0.0.2", {{"pc", "A"}, {"klasse", "5a"}, {"lehrer", "Mayer"}}));
    // Display text lookup ignores case, so the uppercase text finds index 0, while an empty text
    // finds nothing.
    EXPECT_EQ(list.IndexOfDisplayText("5A  (MAYER)"), 0);
    EXPECT_EQ(list.GetDisplayText(0), "5a  (Mayer)");
    EXPECT_EQ(list.IndexOfDisplayText(""), -1);
    EXPECT_EQ(list.FindByDisplayText("5a  (mayer)")->GetPc(), "A");
    list.Delete(0);
    EXPECT_EQ(list.Count(), 0);
}

// The clock is a test's callback: the list asks it with no lock held, on
// every way that reads the time, and an expired console is gone by it.
TEST_F(KemAdvertiserTest, TheListAsksItsClockWithNoLockHeld) {
    TKemAdvList list;
    auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    std::vector<unsigned> heldAtCalls;
    // The clock records what lockcheck::Held reports at each call and returns the adjustable time
    // point now.
    list.SetClock([&] {
        heldAtCalls.push_back(lockcheck::Held());
        return now;
    });
    list.SetExpiry(std::chrono::seconds(10));
    // Every lookup that follows reads the clock, so each one adds a recorded count.
    list.AddOrUpdate(Peer("10.0.0.2", {{"pc", "A"}, {"raum", "R1"}, {"klasse", "5a"}, {"lehrer", "Mayer"}}));
    EXPECT_TRUE(list.FindByPc("A"));
    EXPECT_TRUE(list.FindByRaum("R1"));
    EXPECT_TRUE(list.FindByKlasse("5a"));
    EXPECT_TRUE(list.FindByDisplayText("5a  (Mayer)"));
    EXPECT_EQ(list.IndexOfDisplayText("5a  (Mayer)"), 0);
    EXPECT_TRUE(list.GetPeer(0));
    // Advancing by exactly the ten-second expiry is enough for DropExpired to remove the entry, so
    // an age equal to the expiry counts as expired.
    now += std::chrono::seconds(10);
    EXPECT_EQ(list.DropExpired(), 1);
    EXPECT_EQ(list.Count(), 0);
    ASSERT_FALSE(heldAtCalls.empty());
    // Every recorded count is zero, meaning no lock was held during any clock call.
    EXPECT_EQ(heldAtCalls, std::vector<unsigned>(heldAtCalls.size(), 0u));
}

TEST(CommaTextTest, QuotesItemsThatNeedIt) {
    struct Case {
        std::vector<std::string> items;
        std::string expected;
    };
    // Items with a space, a comma, a quote or no text are quoted, inner quotes are doubled, and an
    // empty list gives an empty string.
    const Case cases[] = {
        {{}, ""},
        {{"PC1", "PC2"}, "PC1,PC2"},
        {{"PC 1", "a,b", "say \"hi\"", ""}, R"("PC 1","a,b","say ""hi""","")"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeCommaText(c.items), c.expected);
}

TEST(AdvertPeerExpiryTest, IsThreeClampedIntervalsWithAFloor) {
    struct Case {
        int intervalMs;
        std::chrono::milliseconds expiry;
    };
    // Expiry is three intervals, with the interval capped at kAdvertIntervalMaxMs and the result
    // raised to kAdvertPeerExpiryMinMs. For example, 20000 ms gives 60000 ms, 700000 ms gives
    // three times the cap, and 500 ms and the default timeout give the floor.
    const Case cases[] = {
        {500, std::chrono::milliseconds(kAdvertPeerExpiryMinMs)},
        {kDefaultAdvertiseTimeoutMs, std::chrono::milliseconds(kAdvertPeerExpiryMinMs)},
        {20000, std::chrono::milliseconds(60000)},
        {700000, std::chrono::milliseconds(3 * kAdvertIntervalMaxMs)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AdvertPeerExpiry(c.intervalMs), c.expiry) << c.intervalMs;
}

}  // namespace
