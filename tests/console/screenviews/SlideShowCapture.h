#pragma once
// The single-screen view's slide show as a screen capture sees it, on a
// framed X screen of the size that the test program gives (Screen::width x
// Screen::height): three simulated students, each with a desktop of one
// plain colour, at "Schnell", and a capture connection of its own that
// samples the X server without pause through the turns, reading in one
// moment the view's title as the server holds it, the title as the window
// manager shows it, and the pixels of the picture area on the screen. No
// sample may show one student's picture under another student's name.
// Each test program includes this from its one test file and instantiates
// the suite for its screen.

#include "console/screenviews/ScreenForm.h"
#include "console/screenviews/ScreenViewRules.h"
#include "tests/console/screenviews/ScreenViewsFixture.h"
#include "tests/support/FramedWindows.h"
#include "tests/support/XScreenCapture.h"
#include "ui/JpegImage.h"

#include <gtest/gtest.h>

#include <QPoint>
#include <QRect>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvtest {

struct PlainColour {
    uint8_t red, green, blue;
};

// The screen of one test program.
template <int screenWidth, int screenHeight>
struct CaptureScreen {
    static constexpr int width = screenWidth;
    static constexpr int height = screenHeight;
};

// The framed display is started before the fixture's application.
template <class Screen>
class SlideShowCaptureTest
    : public FramedWindowTestOn<Screen::width, Screen::height, ScreenViewsFixture> {
protected:
    // Each student's picture is decoded only once the capture has seen the
    // screen after his answer came, when his name has long been set: the
    // capture sees every turn, however the threads are scheduled.
    SlideShowCaptureTest() {
        this->screenDecoder = [capture = m_capture](std::string_view bytes, const JpegDecodeOptions& options) {
            capture->AwaitNextSample();
            return DecodeJpegImage(bytes, options);
        };
    }

    XScreenCapture& Capture() { return *m_capture; }

    // The turns watched: ten rounds of the three students.
    static constexpr int kTurns = 30;
    // More than the samples of kTurns turns at any speed.
    static constexpr size_t kSampleLimit = 2'000'000;

    void AddStudent(const std::string& name, const std::string& vorname, PlainColour colour) {
        CKemUser* user = this->AddViewedStudent(name, vorname, "PC" + std::to_string(m_names.size() + 1));
        ASSERT_NE(nullptr, user);
        this->cls.Student(m_names.size()).SetScreenPictureMaker([colour](int w, int h) {
            return MakePlainJpeg(std::max(w, 1), std::max(h, 1), colour.red, colour.green, colour.blue);
        });
        m_names.push_back(vorname + " " + name);
        m_colours.push_back(colour);
    }

    // The view's stored bounds: a good part of the screen, so that the
    // pictures are as large as a teacher looks at.
    void StoreViewBounds() {
        const IXMLNode config(this->settingsRoot.Config());
        XmlWriteInt(config, "ScreenShowX", Screen::width / 10);
        XmlWriteInt(config, "ScreenShowY", Screen::height / 10);
        XmlWriteInt(config, "ScreenShowW", Screen::width * 6 / 10);
        XmlWriteInt(config, "ScreenShowH", Screen::height * 6 / 10);
        XmlWriteInt(config, "ScreenShowInterval", kIntervalFast);
    }

    // The student that a title names, -1 for none.
    int Named(const std::string& title) const {
        for (size_t i = 0; i < m_names.size(); ++i) {
            if (title.rfind("Desktop von " + m_names[i] + " (", 0) == 0) return static_cast<int>(i);
        }
        return -1;
    }

    // The student whose colour this is, within what the encoding changes;
    // -1 for none (the empty area, the line that no picture comes).
    int OwnerOf(uint32_t pixel) const {
        const int red = static_cast<int>((pixel >> 16) & 0xFF);
        const int green = static_cast<int>((pixel >> 8) & 0xFF);
        const int blue = static_cast<int>(pixel & 0xFF);
        for (size_t i = 0; i < m_colours.size(); ++i) {
            const PlainColour& c = m_colours[i];
            if (std::abs(red - c.red) < 40 && std::abs(green - c.green) < 40 && std::abs(blue - c.blue) < 40)
                return static_cast<int>(i);
        }
        return -1;
    }

    // Four points of the picture area in the window's own coordinates,
    // away from the middle, where the line is written.
    static std::vector<CapturePoint> AreaPoints(const TScreenForm& form) {
        const QWidget* area = form.centralWidget();
        const QRect inWindow(area->mapTo(&form, QPoint(0, 0)), area->size());
        std::vector<CapturePoint> points;
        for (const QPoint& at : {QPoint(1, 1), QPoint(3, 1), QPoint(1, 3), QPoint(3, 3)}) {
            points.push_back({inWindow.left() + inWindow.width() * at.x() / 4,
                              inWindow.top() + inWindow.height() * at.y() / 4});
        }
        return points;
    }

    const std::string& NameOf(int student) const { return m_names[static_cast<size_t>(student)]; }
    size_t Students() const { return m_names.size(); }

private:
    // Shared with the decoder, which the view's decode thread runs.
    std::shared_ptr<XScreenCapture> m_capture = std::make_shared<XScreenCapture>();
    std::vector<std::string> m_names;
    std::vector<PlainColour> m_colours;
};

TYPED_TEST_SUITE_P(SlideShowCaptureTest);

TYPED_TEST_P(SlideShowCaptureTest, NoCaptureShowsAStudentsPictureUnderAnotherName) {
    this->AddStudent("Meier", "Anna", {220, 40, 40});
    this->AddStudent("Arndt", "Ben", {40, 180, 60});
    this->AddStudent("Zorn", "Cem", {40, 70, 220});
    this->StoreViewBounds();
    this->views->ShowScreenView(nullptr);
    TScreenForm& form = this->ScreenForm();
    ASSERT_TRUE(SettleFramedWindow(form));
    ASSERT_TRUE(this->Pump([&] { return !form.Picture().isNull(); })) << "no first picture";
    SaveScreenPicture("x11_slide_show_" + std::to_string(TypeParam::width) + "x" + std::to_string(TypeParam::height));

    XScreenCapture& capture = this->Capture();
    ASSERT_TRUE(capture.Connected());
    capture.Start(static_cast<uint32_t>(form.winId()), this->AreaPoints(form), this->kSampleLimit);
    // The turns counted are those that the capture runs through from start
    // to end: the first begins after its first sample, so that the picture
    // of each waited for it, and the last ends before its last sample.
    ASSERT_TRUE(this->Pump([&] { return capture.Taken() > 0; }));
    const CKemUser* current = form.CurrentUser();
    ASSERT_TRUE(this->Pump([&] { return form.CurrentUser() != current; }));
    current = form.CurrentUser();
    int turns = 0;
    const bool ran = this->Pump(
        [&] {
            if (form.CurrentUser() != current) {
                current = form.CurrentUser();
                ++turns;
            }
            return turns >= this->kTurns;
        },
        120000);
    const size_t takenAtEnd = capture.Taken();
    EXPECT_TRUE(this->Pump([&] { return capture.Taken() >= takenAtEnd + 2; }));
    const std::vector<CaptureSample>& samples = capture.Stop();
    ASSERT_TRUE(ran) << "the show made " << turns << " turns";
    ASSERT_TRUE(form.isVisible());

    // What the samples show against the title that the server holds. The
    // window manager takes a new title from the server after it, in its own
    // time, which no program can hasten: a sample whose title bar still
    // names the student before is its lag, counted apart.
    std::vector<int> picturesSeen(this->Students(), 0);
    int titleChanges = 0;
    int named = -1;
    int wrong = 0;
    int managerBehind = 0;
    std::string firstWrong;
    for (const CaptureSample& sample : samples) {
        const int now = this->Named(sample.title);
        if (now >= 0 && now != named) {
            if (named >= 0) ++titleChanges;
            named = now;
        }
        int owner = -1;
        bool twoPictures = false;
        for (uint32_t pixel : sample.pixels) {
            const int of = this->OwnerOf(pixel);
            if (of < 0) continue;
            if (owner >= 0 && of != owner) twoPictures = true;
            owner = of;
        }
        if (owner < 0) continue;
        ++picturesSeen[static_cast<size_t>(owner)];
        if (twoPictures || owner != now) {
            if (wrong++ == 0) {
                firstWrong = "the picture of " + this->NameOf(owner) + (twoPictures ? " beside another" : "") +
                             " under the title \"" + sample.title + "\", in the title bar \"" + sample.shownTitle +
                             "\"";
            }
        } else if (this->Named(sample.shownTitle) != owner) {
            ++managerBehind;
        }
    }
    this->RecordProperty("samples", static_cast<int>(samples.size()));
    this->RecordProperty("window_manager_behind", managerBehind);
    EXPECT_EQ(0, wrong) << "first: " << firstWrong << " (of " << samples.size() << " samples)";
    // The capture saw every turn change, and each student's picture.
    EXPECT_GE(titleChanges, turns) << samples.size() << " samples";
    for (size_t i = 0; i < this->Students(); ++i) EXPECT_GT(picturesSeen[i], 0) << this->NameOf(static_cast<int>(i));
}

REGISTER_TYPED_TEST_SUITE_P(SlideShowCaptureTest, NoCaptureShowsAStudentsPictureUnderAnotherName);

}  // namespace orvtest
