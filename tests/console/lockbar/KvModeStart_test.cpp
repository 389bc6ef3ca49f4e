// The Kv mode's room session: row 0 with the system's locks and the room's
// computers, the room dialog when there is none, the refusal, the share
// state and the service start.
#include "console/lockbar/KvModeStart.h"

#include "classroom/KemUserList.h"
#include "console/lockbar/LockBarTexts.h"
#include "schooldata/RoomComputers.h"
#include "tests/console/MainWindowFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Records each step as text in call order, so a test can check both which steps ran and their
// sequence. With addInDialog set, the room dialog adds PC07, as a teacher adding a computer there
// would. startResult decides whether the service starts.
class FakeKvSteps : public IKvStartSteps {
public:
    void ShowRoomConfig(int top, int left) override {
        calls.push_back("ShowRoomConfig " + std::to_string(top) + "," + std::to_string(left));
        if (addInDialog) AddComputerNode("PC07", "", false);
    }
    std::string GetNetShareDir() override { return "/srv/tausch"; }
    std::string SessionRoom() override { return "R1"; }
    bool StartService(const std::string& room) override {
        calls.push_back("StartService " + room);
        return startResult;
    }
    void CloseSplash() override { calls.push_back("CloseSplash"); }

    std::vector<std::string> calls;
    bool addInDialog = false;
    bool startResult = true;
};

class KvModeStartTest : public orvtest::MainWindowFixture {
protected:
    FakeKvSteps steps;
};

// The computers are given as PC02 then PC01 and come back sorted after row 0, so the count of 3 is
// row 0 plus two computers. The expected flags are indexed by lock type 1 to 6, so index 0 is
// never read. The default mask stays 0, so the locks are held by row 0 alone.
TEST_F(KvModeStartTest, RowZeroTakesTheSystemLocksAndTheRoomsComputersFollow) {
    StartWith("<COMPUTER name=\"PC02\"/><COMPUTER name=\"PC01\"/>",
              "<PcProtect>1</PcProtect><SoundProtect>1</SoundProtect><InetProtect>1</InetProtect>"
              "<USBProtect>0</USBProtect>");
    EXPECT_EQ(LoadKvRoomList(), 3);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Alle,@Computer", ",@PC01", ",@PC02"}));
    CKemUser* all = glbKemUserList->GetUser(0);
    EXPECT_TRUE(all->IsAll);
    EXPECT_EQ(all->State.load(), kUserLoggedOn);
    const bool expected[] = {false, true, false, true, false, false, true};
    for (int type = 1; type <= 6; ++type) EXPECT_EQ(all->IsBlocked(type), expected[type]) << type;
    EXPECT_EQ(glbKemUserList->GetDefaultBlockMask(), 0u);
}

// The splash closes only after the service has started, and a start that succeeds shows no box.
TEST_F(KvModeStartTest, StartsTheRoomsServiceWithTheShareState) {
    StartWith("<COMPUTER name=\"PC01\"/>");
    EXPECT_TRUE(StartKvMode(steps));
    EXPECT_EQ(steps.calls, (std::vector<std::string>{"StartService R1", "CloseSplash"}));
    const ShareState share = glbKemUserList->GetShareState();
    EXPECT_FALSE(share.Open);
    EXPECT_EQ(share.Dir, "/srv/tausch");
    EXPECT_EQ(share.Name, "OrvVandelTausch");
    EXPECT_EQ(share.LinkName, "OrvVandelTausch.lnk");
    EXPECT_TRUE(boxes().Shown().empty());
}

// With no computers the dialog opens at 60,60, the service is never asked to start, and a single
// top-most error box is shown. On the second run the dialog adds PC07, so the list holds row 0
// plus PC07, a count of 2.
TEST_F(KvModeStartTest, AnEmptyRoomOpensTheRoomDialogAndEndsWhenItStaysEmpty) {
    StartWith();
    EXPECT_FALSE(StartKvMode(steps));
    EXPECT_EQ(steps.calls, std::vector<std::string>{"ShowRoomConfig 60,60"});
    ASSERT_EQ(boxes().Shown().size(), 1u);
    EXPECT_EQ(boxes().Shown()[0].text, kNoKvComputers);
    EXPECT_EQ(boxes().Shown()[0].flags, kErrorBoxTopMostFlags);

    steps.calls.clear();
    steps.addInDialog = true;
    EXPECT_TRUE(StartKvMode(steps));
    EXPECT_EQ(steps.calls, (std::vector<std::string>{"ShowRoomConfig 60,60", "StartService R1", "CloseSplash"}));
    EXPECT_EQ(glbKemUserList->Count(), 2);
}

// The splash is not closed when the service fails: StartService is the only step recorded.
TEST_F(KvModeStartTest, AServiceThatCannotStartEndsTheProgram) {
    StartWith("<COMPUTER name=\"PC01\"/>");
    steps.startResult = false;
    EXPECT_FALSE(StartKvMode(steps));
    EXPECT_EQ(steps.calls, std::vector<std::string>{"StartService R1"});
}

}  // namespace
