// The pictures' decodes on worker threads: one per student at a time, the
// newest waiting picture replacing the others, a result taken by the GUI
// thread before the student's next decode, cancels that drop work and
// results, and a GUI thread that stays free while a decode takes its budget.
#include "ui/JpegDecodeQueue.h"

#include "tests/support/GuiApplication.h"
#include "tests/support/GuiFreeDuringDecodes.h"
#include "tests/support/JpegFixtures.h"
#include "tests/support/ScanBomb.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

std::shared_ptr<const std::string> Bytes(std::string text) {
    return std::make_shared<const std::string>(std::move(text));
}

// Stands in for the decoder: each picture (its bytes are its name) is
// decoded only once the test lets it finish; the result carries the name.
class HeldDecoder {
public:
    JpegDecodeQueue::Decoder AsDecoder() {
        return [this](std::string_view bytes, const JpegDecodeOptions&) { return Decode(std::string(bytes)); };
    }

    void Release(const std::string& name) {
        std::lock_guard guard(m_mutex);
        m_released.insert(name);
        m_changed.notify_all();
    }
    bool WaitStarted(const std::string& name) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 10s, [&] { return Contains(m_started, name); });
    }
    bool WaitFinished(const std::string& name) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 10s, [&] { return Contains(m_finished, name); });
    }
    std::vector<std::string> Started() const {
        std::lock_guard guard(m_mutex);
        return m_started;
    }
    // The most decodes of one key (the first letter of a name) at once.
    int MostAtOnceOfOneKey() const {
        std::lock_guard guard(m_mutex);
        return m_mostAtOnce;
    }

private:
    static bool Contains(const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    JpegImage Decode(const std::string& name) {
        std::unique_lock lock(m_mutex);
        m_started.push_back(name);
        m_mostAtOnce = std::max(m_mostAtOnce, ++m_running[name.substr(0, 1)]);
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_released.count(name) > 0; });
        --m_running[name.substr(0, 1)];
        m_finished.push_back(name);
        m_changed.notify_all();
        QImage image(1, 1, QImage::Format_RGB888);
        image.fill(Qt::white);
        return JpegImage{image, JpegStatus::Ok, name};
    }

    mutable std::mutex m_mutex;  // guards everything below
    std::condition_variable m_changed;
    std::vector<std::string> m_started;
    std::vector<std::string> m_finished;
    std::set<std::string> m_released;
    std::map<std::string, int> m_running;
    int m_mostAtOnce = 0;
};

class JpegDecodeQueueTest : public ::testing::Test {
protected:
    void SetUp() override { orvtest::GuiApplication(); }

    // Submits the picture named name for the key of its first letter.
    void Submit(JpegDecodeQueue& queue, const std::string& name) {
        queue.Submit(Key(name), Bytes(name), {}, [this](JpegImage result) {
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            handed.push_back(result.detail);
        });
    }
    const void* Key(const std::string& name) { return &keys[name.front() - 'A']; }

    bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > timeoutMs) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }
    bool Handed(const std::string& name) const {
        return std::find(handed.begin(), handed.end(), name) != handed.end();
    }

    char keys[3] = {};
    HeldDecoder decoder;
    std::vector<std::string> handed;
};

TEST_F(JpegDecodeQueueTest, OneDecodePerKeyAtATimeAndTheNewestWaitingPictureReplacesTheOthers) {
    JpegDecodeQueue queue(2, "test-decode", decoder.AsDecoder());
    Submit(queue, "A1");
    ASSERT_TRUE(decoder.WaitStarted("A1"));
    Submit(queue, "A2");
    Submit(queue, "A3");
    Submit(queue, "B1");
    // The second worker takes the other key while A's pictures wait.
    ASSERT_TRUE(decoder.WaitStarted("B1"));
    EXPECT_EQ(3u, queue.Pending());  // A1 and B1 under way, A3 waiting: A2 is gone
    decoder.Release("A1");
    ASSERT_TRUE(PumpUntil([&] { return Handed("A1"); }));
    ASSERT_TRUE(decoder.WaitStarted("A3"));
    decoder.Release("A3");
    decoder.Release("B1");
    ASSERT_TRUE(PumpUntil([&] { return Handed("A3") && Handed("B1"); }));
    EXPECT_EQ(3u, handed.size());
    EXPECT_FALSE(Handed("A2"));
    const std::vector<std::string> started = decoder.Started();
    EXPECT_EQ(0, std::count(started.begin(), started.end(), "A2"));
    EXPECT_EQ(1, decoder.MostAtOnceOfOneKey());
    EXPECT_EQ(0u, queue.Pending());
}

// A student's result waits for the GUI thread before his next picture is
// decoded, so a busy GUI thread holds at most one finished picture of him;
// the worker goes on with the other students meanwhile.
TEST_F(JpegDecodeQueueTest, AKeysNextPictureWaitsUntilItsResultIsTaken) {
    JpegDecodeQueue queue(1, "test-decode", decoder.AsDecoder());
    decoder.Release("A1");
    decoder.Release("B1");
    decoder.Release("A2");
    Submit(queue, "A1");
    ASSERT_TRUE(decoder.WaitFinished("A1"));
    Submit(queue, "A2");
    Submit(queue, "B1");
    ASSERT_TRUE(decoder.WaitFinished("B1"));
    EXPECT_EQ((std::vector<std::string>{"A1", "B1"}), decoder.Started());
    EXPECT_EQ(3u, queue.Pending());
    EXPECT_TRUE(handed.empty());

    ASSERT_TRUE(PumpUntil([&] { return Handed("A2"); }));
    EXPECT_EQ((std::vector<std::string>{"A1", "B1", "A2"}), decoder.Started());
    EXPECT_EQ((std::vector<std::string>{"A1", "B1", "A2"}), handed);
}

TEST_F(JpegDecodeQueueTest, ACancelDropsTheWaitingPictureAndTheResultUnderWay) {
    for (bool all : {false, true}) {
        SCOPED_TRACE(all ? "all" : "one key");
        handed.clear();
        HeldDecoder held;
        JpegDecodeQueue queue(1, "test-decode", held.AsDecoder());
        queue.Submit(Key("A1"), Bytes("A1"), {}, [this](JpegImage r) { handed.push_back(r.detail); });
        ASSERT_TRUE(held.WaitStarted("A1"));
        queue.Submit(Key("A2"), Bytes("A2"), {}, [this](JpegImage r) { handed.push_back(r.detail); });
        queue.Submit(Key("B1"), Bytes("B1"), {}, [this](JpegImage r) { handed.push_back(r.detail); });
        if (all) {
            queue.CancelAll();
        } else {
            queue.Cancel(Key("A1"));
        }
        held.Release("A1");
        held.Release("B1");
        if (!all) {
            ASSERT_TRUE(PumpUntil([&] { return !handed.empty(); }));
        }
        ASSERT_TRUE(PumpUntil([&] { return queue.Pending() == 0; }));
        EXPECT_EQ(all ? std::vector<std::string>{} : std::vector<std::string>{"B1"}, handed);
        const std::vector<std::string> started = held.Started();
        EXPECT_EQ(0, std::count(started.begin(), started.end(), "A2"));
        // A picture after the cancel is decoded as usual.
        held.Release("A3");
        queue.Submit(Key("A3"), Bytes("A3"), {}, [this](JpegImage r) { handed.push_back(r.detail); });
        ASSERT_TRUE(PumpUntil([&] { return Handed("A3"); }));
    }
}

// A queue that goes while a result waits for the GUI thread takes the
// result with it: nothing runs afterwards on its behalf.
TEST_F(JpegDecodeQueueTest, AQueueThatGoesDropsItsWaitingPicturesAndResults) {
    {
        JpegDecodeQueue queue(1, "test-decode", decoder.AsDecoder());
        decoder.Release("A1");
        Submit(queue, "A1");
        Submit(queue, "B1");
        ASSERT_TRUE(decoder.WaitFinished("A1"));
        ASSERT_TRUE(decoder.WaitStarted("B1"));
        decoder.Release("B1");
        ASSERT_TRUE(decoder.WaitFinished("B1"));
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(handed.empty());
}

TEST_F(JpegDecodeQueueTest, PicturesAreDecodedOffTheGuiThreadAsAskedFor) {
    JpegDecodeQueue queue(2, "test-decode");
    const std::string jpeg = orvtest::MakeJpeg(orvtest::JpegKind::Baseline, 160, 120);
    JpegDecodeOptions fitted;
    fitted.fitWidth = 40;
    fitted.fitHeight = 30;
    JpegDecodeOptions asked;
    asked.askedWidth = 40;
    asked.askedHeight = 30;
    std::vector<JpegImage> results(3);
    queue.Submit(&keys[0], Bytes(jpeg), {}, [&](JpegImage r) { results[0] = std::move(r); });
    queue.Submit(&keys[1], Bytes(jpeg), fitted, [&](JpegImage r) { results[1] = std::move(r); });
    queue.Submit(&keys[2], Bytes(jpeg), asked, [&](JpegImage r) { results[2] = std::move(r); });
    ASSERT_TRUE(PumpUntil([&] { return queue.Pending() == 0; }));
    EXPECT_EQ(QSize(160, 120), results[0].image.size());
    EXPECT_EQ(QSize(40, 30), results[1].image.size());
    EXPECT_EQ(JpegStatus::TooLarge, results[2].status);
    EXPECT_TRUE(results[2].image.isNull());
}

// The picture that took the GUI thread for seconds: decoded on a worker, it
// is ended by its budget while the GUI thread goes on answering (how soon it
// answers is the decode queue's benchmark).
TEST_F(JpegDecodeQueueTest, TheGuiThreadStaysFreeWhileTheScanBombTakesItsBudget) {
    orvtest::GuiFreeDuringDecodes gui;
    JpegDecodeQueue queue(1, "test-decode", gui.Wrap());
    JpegDecodeOptions options;
    options.fitWidth = 160;
    options.fitHeight = 90;
    // Only the budget of processor time is left to end it.
    options.limits.maxScanPasses = 1000;
    std::optional<JpegImage> result;
    queue.Submit(&keys[0], Bytes(orvtest::MakeScanBomb(6320, 6320)), options,
                 [&](JpegImage r) { result = std::move(r); });
    ASSERT_TRUE(PumpUntil([&] { return result.has_value(); }, 60000));
    gui.Stop();
    EXPECT_EQ(JpegStatus::TooMuchWork, result->status) << result->detail;
    EXPECT_EQ(1, gui.Answered());
    EXPECT_EQ(0, gui.Unanswered());
    EXPECT_EQ(0, gui.OnGuiThread());
}

}  // namespace
