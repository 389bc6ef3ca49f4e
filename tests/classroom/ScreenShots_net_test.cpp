#include "classroom/ScreenShots.h"

#include "classroom/KemCmd.h"
#include "classroom/KemCmdHandler.h"
#include "classroom/KemUser.h"
#include "classroom/TcpConn.h"
#include "tests/support/ClassFixture.h"
#include "tests/support/RecordingScreenshotSink.h"
#include "tests/support/StudentWire.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

std::atomic<int> g_syncs{0};

// Handlers of one connection run in arrival order: once this one has run for
// a marker, every element the student sent before it has been handled. Its
// answer follows every request those elements caused on the same stream.
void SyncHandler(TTcpConn* conn, TKemCmd*, TKemCmdList*) {
    conn->SendText(WriteWireElement("TestSyncAck"), 2000);
    ++g_syncs;
}

std::string Blob(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 8)) & 0xFF);
    return bytes;
}

class ScreenShotsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_syncs = 0;
        previousSink = SetScreenshotSink(&sink);
        cls.Server().Table().AddHandler("SetScreen", SrvSetScreenHandler);
        cls.Server().Table().AddHandler("TestSync", SyncHandler);
        user = cls.AddStudent("Meier", "Anna", "SCHUELER01");
        ASSERT_NE(nullptr, user);
        user->ScreenShotBreak = false;
    }
    void TearDown() override { SetScreenshotSink(previousSink); }

    SimulatedStudent& Student() { return cls.Student(0); }

    // Sends the elements, then waits until the server has handled them all
    // and has run what it queued for the main thread.
    void SendAndSettle(const std::vector<std::string>& elements) {
        for (const std::string& element : elements) ASSERT_TRUE(Student().SendRaw(element));
        const int target = g_syncs.load() + 1;
        ASSERT_TRUE(Student().Send("TestSync"));
        ASSERT_TRUE(cls.Server().PumpUntil([&] { return g_syncs.load() >= target; }));
        ASSERT_TRUE(Student().WaitForCount("TestSyncAck", static_cast<size_t>(target)));
        cls.Server().Invoker().Pump();
    }

    // Waits until the server has handled everything the student sent so
    // far, without running what it queued for the main thread, as a main
    // thread that is busy elsewhere.
    void SettleWithoutPump() {
        const int target = g_syncs.load() + 1;
        ASSERT_TRUE(Student().Send("TestSync"));
        for (int i = 0; i < 10000 && g_syncs.load() < target; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(target, g_syncs.load());
    }

    static std::string SetScreen(std::optional<int64_t> id, std::optional<int64_t> pos, std::optional<int64_t> size,
                                 const std::string& body) {
        WireAttrs attrs;
        if (id) attrs.emplace_back("id", std::to_string(*id));
        if (pos) attrs.emplace_back("pos", std::to_string(*pos));
        if (size) attrs.emplace_back("size", std::to_string(*size));
        return WriteWireElement("SetScreen", attrs, body);
    }

    ClassFixture cls;
    RecordingScreenshotSink sink;
    IScreenshotSink* previousSink = nullptr;
    CKemUser* user = nullptr;
};

TEST(ScreenShotCommands, RequestsCarryTheirAttributesInOrder) {
    EXPECT_EQ(WriteWireElement("GetScreen", {{"id", "0"}, {"w", "320"}, {"h", "240"}, {"pos", "-1"}, {"count", "32768"}}),
              BuildGetScreenCmd(320, 240));
    EXPECT_EQ(WriteWireElement("GetScreen", {{"id", "7"}, {"pos", "32768"}, {"count", "32768"}}),
              BuildGetScreenNextCmd(7, 32768, 32768));
    TScreenRect rect{1, 2, 3, 4};
    ClearRect(rect);
    EXPECT_EQ(0, rect.left + rect.top + rect.right + rect.bottom);
}

TEST_F(ScreenShotsTest, PictureInSeveralBlocksReachesTheViewOnceAndWhole) {
    const std::string picture = Blob(80000, 1);
    Student().SetScreenPicture(picture);
    ASSERT_GT(user->SendText(BuildGetScreenCmd(320, 240)), 0);
    ASSERT_TRUE(cls.Server().PumpUntil([&] { return !sink.pictures.empty(); }));
    // Nothing more follows the last block.
    SendAndSettle({});

    ASSERT_EQ(1u, sink.pictures.size());
    EXPECT_EQ(picture, sink.pictures[0].bytes);
    EXPECT_EQ(user, sink.pictures[0].user.Get());
    EXPECT_FALSE(sink.pictures[0].mosaic);
    const std::vector<WireElement> received = Student().Received();
    std::vector<std::string> requests;
    for (const WireElement& e : received) {
        if (e.name == "GetScreen") requests.push_back(e.raw);
    }
    const std::vector<std::string> expected = {
        BuildGetScreenCmd(320, 240),
        WriteWireElement("GetScreen", {{"id", "1"}, {"pos", "32768"}, {"count", "32768"}}),
        WriteWireElement("GetScreen", {{"id", "1"}, {"pos", "65536"}, {"count", "32768"}}),
    };
    EXPECT_EQ(expected, requests);
}

TEST_F(ScreenShotsTest, FinishedPictureGoesToTheMosaicFirstAndStaysWhenNoViewIsShown) {
    Student().SetSilent(true);
    const std::string picture = Blob(100, 2);
    sink.mosaicVisible = true;
    SendAndSettle({SetScreen(3, 0, 100, picture)});
    ASSERT_EQ(1u, sink.pictures.size());
    EXPECT_TRUE(sink.pictures[0].mosaic);

    sink.mosaicVisible = false;
    sink.formVisible = false;
    const std::string second = Blob(100, 3);
    SendAndSettle({SetScreen(4, 0, 100, second)});
    EXPECT_EQ(1u, sink.pictures.size());
    EXPECT_EQ(second, user->ScreenShot);
    EXPECT_EQ(0u, Student().Count("GetScreen"));
}

TEST_F(ScreenShotsTest, SecondPictureStartedMidwayReplacesTheFirst) {
    Student().SetSilent(true);
    const std::string first = Blob(50000, 4);
    const std::string second = Blob(40000, 5);
    SendAndSettle({SetScreen(1, 0, 50000, first.substr(0, 32768)), SetScreen(2, 0, 40000, second.substr(0, 32768)),
                   SetScreen(2, 32768, 40000, second.substr(32768))});
    ASSERT_EQ(1u, sink.pictures.size());
    EXPECT_EQ(second, sink.pictures[0].bytes);
    ASSERT_TRUE(Student().WaitForCount("GetScreen", 2));
    EXPECT_EQ(WriteWireElement("GetScreen", {{"id", "2"}, {"pos", "32768"}, {"count", "32768"}}),
              Student().WaitFor("GetScreen", 2)->raw);
}

TEST_F(ScreenShotsTest, EmptyPictureHandsOverTheLastFinishedOne) {
    Student().SetSilent(true);
    const std::string picture = Blob(1000, 6);
    sink.formVisible = false;
    SendAndSettle({SetScreen(1, 0, 1000, picture)});
    sink.formVisible = true;
    SendAndSettle({SetScreen(2, 0, 0, "")});
    ASSERT_EQ(1u, sink.pictures.size());
    EXPECT_EQ(picture, sink.pictures[0].bytes);
}

TEST_F(ScreenShotsTest, BlockForStudentNoLongerAskedIsDropped) {
    Student().SetSilent(true);
    user->SetScreenView(false);
    SendAndSettle({SetScreen(1, 0, 40000, Blob(32768, 7))});
    EXPECT_TRUE(user->ScreenShot.empty());
    EXPECT_EQ(0u, Student().Count("GetScreen"));
    EXPECT_TRUE(sink.pictures.empty());
}

TEST_F(ScreenShotsTest, BreakDuringAPictureStopsTheRequestsToAStudentThatServesBlocks) {
    // Many slow blocks, so that the break comes long before the last one.
    const std::string picture = Blob(64 * static_cast<size_t>(kScreenBlockSize), 12);
    Student().SetScreenPicture(picture);
    Student().SetReplyDelay(std::chrono::milliseconds(50));
    ASSERT_GT(user->SendText(BuildGetScreenCmd(320, 240)), 0);
    ASSERT_TRUE(Student().WaitForCount("GetScreen", 3));
    user->SetScreenView(false);
    // One request may have been on its way when the break came.
    const size_t atBreak = Student().Count("GetScreen");
    SendAndSettle({});
    const size_t settled = Student().Count("GetScreen");
    EXPECT_LE(settled, atBreak + 1);
    // The student answered that one too; nothing more is asked.
    SendAndSettle({});
    EXPECT_EQ(settled, Student().Count("GetScreen"));
    EXPECT_TRUE(sink.pictures.empty());

    // A new view starts a new picture and gets it whole.
    Student().SetReplyDelay(std::chrono::milliseconds(0));
    user->ScreenShotBreak = false;
    ASSERT_GT(user->SendText(BuildGetScreenCmd(320, 240)), 0);
    ASSERT_TRUE(cls.Server().PumpUntil([&] { return !sink.pictures.empty(); }, std::chrono::seconds(60)));
    EXPECT_EQ(picture, sink.pictures[0].bytes);
}

TEST_F(ScreenShotsTest, HostileBlocksAreRefusedWithoutAllocationOrLoop) {
    struct Case {
        const char* what;
        std::vector<std::string> elements;
        size_t requests;  // GetScreen sent in answer
    };
    const std::string block = Blob(32768, 8);
    const Case cases[] = {
        {"size of 2 GB", {SetScreen(1, 0, 2147483647, block)}, 0},
        {"size of 1 TB", {SetScreen(1, 0, 1099511627776, block)}, 0},
        {"negative position", {SetScreen(1, -5, 100, "abc")}, 0},
        {"position past the end", {SetScreen(1, 200, 100, "abc")}, 0},
        {"block past the end", {SetScreen(1, 0, 100, Blob(150, 9))}, 0},
        {"empty first block", {SetScreen(1, 0, 100000, "")}, 0},
        {"empty later block", {SetScreen(1, 0, 100000, block), SetScreen(1, 32768, 100000, "")}, 1},
        {"new id mid-picture", {SetScreen(1, 0, 100000, block), SetScreen(2, 32768, 100000, block)}, 1},
        {"position not asked for", {SetScreen(1, 0, 100000, block), SetScreen(1, 40000, 100000, block)}, 1},
        {"size changed mid-picture", {SetScreen(1, 0, 100000, block), SetScreen(1, 32768, 90000, block)}, 1},
        {"block after the end", {SetScreen(1, 0, 10, "0123456789"), SetScreen(1, 10, 10, "")}, 0},
        {"no size", {SetScreen(1, 0, std::nullopt, block)}, 0},
        {"body not Base64", {"<SetScreen id=\"MQ==\" pos=\"MA==\" size=\"MTAw\">!!!*</SetScreen>"}, 0},
    };
    Student().SetSilent(true);
    sink.formVisible = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = Student().Count("GetScreen");
        SendAndSettle(c.elements);
        EXPECT_EQ(c.requests, Student().Count("GetScreen") - before);
        EXPECT_LE(user->ScreenShot.capacity(), static_cast<size_t>(kScreenShotMaxSize));
        EXPECT_EQ(-1, user->ScreenShotNext);
        EXPECT_TRUE(sink.pictures.empty());
        // The next honest picture is assembled from scratch.
        const std::string picture = Blob(40000, 11);
        SendAndSettle({SetScreen(5, 0, 40000, picture.substr(0, 32768)),
                       SetScreen(5, 32768, 40000, picture.substr(32768))});
        EXPECT_EQ(picture, user->ScreenShot);
    }
}

// The main thread may be busy for a while (packing a distribution): pictures
// a student sends unasked meanwhile must not pile up, each a copy, in its queue.
TEST_F(ScreenShotsTest, PicturesArrivingWhileTheMainThreadIsBusyWaitThereOnce) {
    Student().SetSilent(true);
    const std::string first = Blob(32768, 12);
    for (unsigned i = 0; i < 20; ++i) ASSERT_TRUE(Student().SendRaw(SetScreen(1, 0, 32768, i ? Blob(32768, i) : first)));
    // Not pumped: the main thread has not come round yet.
    SettleWithoutPump();
    EXPECT_EQ(1u, cls.Server().Invoker().Pending());
    cls.Server().Invoker().Pump();
    ASSERT_EQ(1u, sink.pictures.size());
    EXPECT_EQ(first, sink.pictures[0].bytes);
    // Once it has been handed over, the next picture is taken again.
    const std::string next = Blob(100, 13);
    SendAndSettle({SetScreen(2, 0, 100, next)});
    ASSERT_EQ(2u, sink.pictures.size());
    EXPECT_EQ(next, sink.pictures[1].bytes);
}

// A view that waits for a picture learns at once that it will not come:
// the answer is refused, or the student's connection ends. Like a picture,
// one notice per student waits for the main thread, and none comes for a
// student that no view waits for.
TEST_F(ScreenShotsTest, AFailedAnswerIsReportedOnceToTheViewsThatWaitForIt) {
    Student().SetSilent(true);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Student().SendRaw(SetScreen(1, 0, 2147483647, Blob(100, 3))));
    // Not pumped: the main thread has not come round yet.
    SettleWithoutPump();
    EXPECT_EQ(1u, cls.Server().Invoker().Pending());
    cls.Server().Invoker().Pump();
    ASSERT_EQ(1u, sink.failures.size());
    EXPECT_EQ(user, sink.failures[0].Get());
    EXPECT_TRUE(sink.pictures.empty());
    SendAndSettle({SetScreen(1, 0, 100, Blob(100, 4))});
    ASSERT_EQ(1u, sink.pictures.size());

    user->ScreenShotBreak = true;
    SendAndSettle({SetScreen(1, -1, 100, "abc"), SetScreen(1, 0, 2147483647, "abc")});
    EXPECT_EQ(1u, sink.failures.size());

    user->ScreenShotBreak = false;
    Student().Reset();
    ASSERT_TRUE(cls.Server().PumpUntil([&] { return sink.failures.size() == 2; }));
    EXPECT_EQ(user, sink.failures[1].Get());
}

}  // namespace
