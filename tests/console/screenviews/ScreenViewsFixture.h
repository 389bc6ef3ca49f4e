#pragma once
// The two screen views on the offscreen platform (or on a framed display
// that the test program started first), behind the console's views object,
// over a class on a running loopback server: simulated students answer the
// views' requests with pictures of their own, the server assembles them and
// hands them to the views through the views object, which is the
// screenshot sink. The test thread is the main thread; it pumps both the
// server's invoker and the Qt events.

#include "classroom/KemCmd.h"
#include "classroom/KemUser.h"
#include "classroom/ScreenShots.h"
#include "console/screenviews/MosaicForm.h"
#include "console/screenviews/ScreenForm.h"
#include "console/views/ConsoleViews.h"
#include "schooldata/XmlDocument.h"
#include "schooldata/XmlTools.h"
#include "tests/support/ClassFixture.h"
#include "tests/support/GuiApplication.h"
#include "tests/support/JpegFixtures.h"
#include "tests/support/LeakSuppressions.h"
#include "tests/support/StudentListFakes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvtest {

class ScreenViewsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        GuiApplication();
        cls.Server().Table().AddHandler("SetScreen", SrvSetScreenHandler);
        cls.Server().Table().AddHandler(kSettleElement, CountSettle);
        ScreenViewServices services = ListScreenViewServices([this] { ++refreshes; });
        services.settings = [this] { return IXMLNode(settingsRoot.Config()); };
        ViewWindows windows;
        auto screenForm = std::make_unique<TScreenForm>(services, nullptr, screenDecoder);
        auto mosaic = std::make_unique<TfrmMosaik>(services, nullptr, mosaicDecoder);
        m_screenForm = screenForm.get();
        m_mosaic = mosaic.get();
        windows.screenView = std::move(screenForm);
        windows.mosaic = std::move(mosaic);
        views = std::make_unique<ConsoleViews>(streams, std::move(windows));
    }

    void TearDown() override { views.reset(); }

    TScreenForm& ScreenForm() { return *m_screenForm; }
    TfrmMosaik& MosaicForm() { return *m_mosaic; }
    int StreamStops() const {
        return static_cast<int>(std::count(streams.calls.begin(), streams.calls.end(), "StopScreenStreamsAll"));
    }

    // A logged-on, connected student marked for viewing who answers every
    // request with a picture of the size asked for, in a colour of its own.
    CKemUser* AddViewedStudent(const std::string& name, const std::string& vorname, const std::string& pc) {
        CKemUser* user = cls.AddStudent(name, vorname, pc);
        if (user == nullptr) return nullptr;
        const size_t index = cls.StudentCount() - 1;
        const std::array<uint8_t, 3> tint = Tint(index);
        cls.Student(index).SetScreenPictureMaker([tint](int w, int h) {
            return MakeTintedJpeg(std::max(w, 1), std::max(h, 1), tint[0], tint[1], tint[2]);
        });
        user->ScreenView = true;
        return user;
    }

    static std::array<uint8_t, 3> Tint(size_t index) {
        static constexpr std::array<std::array<uint8_t, 3>, 6> tints{
            {{220, 60, 60}, {60, 160, 70}, {60, 90, 220}, {230, 170, 40}, {150, 60, 190}, {40, 180, 190}}};
        return tints[index % tints.size()];
    }

    // Pumps the server's invoker and the Qt events until done() or the
    // time-out.
    bool Pump(const std::function<bool()>& done, int timeoutMs = 10000) {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > timeoutMs) return false;
            cls.Server().Invoker().Pump();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            cls.Server().Invoker().PumpUntil([] { return false; }, std::chrono::milliseconds(2));
        }
        return true;
    }

    // The requests for a new picture (not the follow-up blocks) that student
    // i has received so far.
    std::vector<WireElement> NewPictureRequests(size_t student) {
        std::vector<WireElement> requests;
        for (const WireElement& element : cls.Student(student).Received()) {
            if (element.name == "GetScreen" && element.AttrInt("pos", 0) == -1) requests.push_back(element);
        }
        return requests;
    }
    size_t Requests(size_t student) { return NewPictureRequests(student).size(); }

    // Waits for the nth (from 1) new-picture request of student i and
    // returns the size it asks for; -1, -1 when none came.
    std::pair<int, int> RequestedSize(size_t student, size_t nth) {
        if (!Pump([&] { return Requests(student) >= nth; })) return {-1, -1};
        const WireElement request = NewPictureRequests(student)[nth - 1];
        return {static_cast<int>(request.AttrInt("w", -1)), static_cast<int>(request.AttrInt("h", -1))};
    }

    // Student i sends a whole picture in one block, asked for or not.
    bool SendPicture(size_t student, const std::string& jpeg) {
        const std::string size = std::to_string(jpeg.size());
        return cls.Student(student).Send("SetScreen", {{"id", "77"}, {"pos", "0"}, {"size", size}}, jpeg);
    }

    // Returns once the server has handled everything student i sent so far
    // and the views have taken the pictures it handed over.
    bool SettleFrom(size_t student) {
        const int before = s_settled.load();
        if (!cls.Student(student).Send(kSettleElement)) return false;
        if (!Pump([&] { return s_settled.load() > before; })) return false;
        cls.Server().Invoker().Pump();
        QCoreApplication::processEvents();
        return true;
    }

    // Returns once student i has received everything the console has sent
    // him so far.
    bool SettleTo(CKemUser* user, size_t student) {
        TKemCmd marker;
        marker.Name = kSettleElement;
        const size_t nth = cls.Student(student).Count(kSettleElement) + 1;
        return user->SendText(marker.GetText()) >= 0 && cls.Student(student).WaitFor(kSettleElement, nth).has_value();
    }

    int Setting(const char* key) { return XmlReadInt(IXMLNode(settingsRoot.Config()), key, -99999); }

    // Set in a derived fixture's constructor: the single-screen view and the
    // mosaic decode with them instead of the real decoder.
    JpegDecodeQueue::Decoder screenDecoder;
    JpegDecodeQueue::Decoder mosaicDecoder;
    ClassFixture cls;
    IXMLRootType settingsRoot = NewRoot();
    int refreshes = 0;
    RecordingStudentCommands streams;
    std::unique_ptr<ConsoleViews> views;

private:
    static constexpr const char* kSettleElement = "TestSettle";
    static void CountSettle(TTcpConn* conn, TKemCmd*, TKemCmdList*) {
        if (conn != nullptr) ++s_settled;
    }
    static inline std::atomic<int> s_settled{0};

    TScreenForm* m_screenForm = nullptr;
    TfrmMosaik* m_mosaic = nullptr;
};

}  // namespace orvtest
