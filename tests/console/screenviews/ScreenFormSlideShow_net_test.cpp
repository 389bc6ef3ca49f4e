// The single-screen view's slide show on loopback, judged by what it draws:
// each simulated student's desktop is one plain colour, and at every turn of
// the event loop the test grabs the picture area, tells whose colour fills
// it, and pairs that with the caption of the moment. A picture must only
// ever be drawn under its own student's name; a student whose picture does
// not come is shown as such, under his name, with an empty area.
#include "console/screenviews/ScreenForm.h"

#include "console/studentlist/StudentSnapshot.h"
#include "tests/console/screenviews/ScreenViewsFixture.h"
#include "tests/support/Screenshots.h"
#include "ui/JpegImage.h"

#include <QTimer>

#include <condition_variable>
#include <mutex>

namespace {

using orvtest::ScreenViewsFixture;

struct Colour {
    uint8_t red, green, blue;
};
constexpr Colour kRed{220, 40, 40};
constexpr Colour kGreen{40, 180, 60};
constexpr Colour kBlue{40, 70, 220};

// A desktop of one colour, at the size asked for.
std::string PlainJpeg(int w, int h, Colour colour) {
    return orvtest::MakePlainJpeg(w, h, colour.red, colour.green, colour.blue);
}

// Holds the view's decodes while it is closed, so that a picture can still
// be decoding when the view moves on.
class DecodeGate {
public:
    void Close() {
        std::lock_guard guard(m_lock);
        m_open = false;
    }
    void Open() {
        {
            std::lock_guard guard(m_lock);
            m_open = true;
        }
        m_changed.notify_all();
    }
    int Entered() {
        std::lock_guard guard(m_lock);
        return m_entered;
    }
    JpegImage Decode(std::string_view bytes, const JpegDecodeOptions& options) {
        {
            std::unique_lock guard(m_lock);
            ++m_entered;
            m_changed.wait(guard, [this] { return m_open; });
        }
        return DecodeJpegImage(bytes, options);
    }

private:
    // Guards m_open and m_entered; m_changed tells of an opening.
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = true;
    int m_entered = 0;
};

class SlideShowTest : public ScreenViewsFixture {
protected:
    SlideShowTest() {
        screenDecoder = [gate = m_gate](std::string_view bytes, const JpegDecodeOptions& options) {
            return gate->Decode(bytes, options);
        };
    }
    void TearDown() override {
        m_gate->Open();
        ScreenViewsFixture::TearDown();
    }

    // One look at the view: its caption, whose colour fills the picture
    // area (-1: nobody's), the line it shows, and whether dark text is
    // drawn in the area.
    struct Frame {
        std::string title;
        int owner = -1;
        std::string line;
        bool textDrawn = false;
        const CKemUser* current = nullptr;
    };

    TScreenForm& Form() { return ScreenForm(); }
    DecodeGate& Gate() { return *m_gate; }

    CKemUser* AddStudent(const std::string& name, const std::string& vorname, Colour colour) {
        CKemUser* user = AddViewedStudent(name, vorname, "PC" + std::to_string(m_colours.size() + 1));
        if (user == nullptr) return nullptr;
        cls.Student(m_colours.size()).SetScreenPictureMaker(
            [colour](int w, int h) { return PlainJpeg(std::max(w, 1), std::max(h, 1), colour); });
        m_colours.push_back(colour);
        m_names.push_back(vorname + " " + name);
        return user;
    }

    // A student who logs on at the computer pc, as a log-on finds his row
    // (a room computer's row takes his names) or makes one, marked for
    // viewing; a guest is let in by the teacher. The same student logging
    // on again counts as the same one in Turns.
    CKemUser* LogOnStudent(const std::string& name, const std::string& vorname, const std::string& pc, Colour colour,
                           bool guest) {
        CKemUser* user = cls.LogOnStudent(name, vorname, pc);
        if (user == nullptr) return nullptr;
        cls.Student(cls.StudentCount() - 1)
            .SetScreenPictureMaker([colour](int w, int h) { return PlainJpeg(std::max(w, 1), std::max(h, 1), colour); });
        if (guest) {
            CAutoCritSec guard(&cls.List().LockSection());
            user->Accepted = true;
        }
        const std::string shown = vorname + " " + name;
        const auto known = std::find(m_names.begin(), m_names.end(), shown);
        const int number = known != m_names.end() ? static_cast<int>(known - m_names.begin())
                                                  : static_cast<int>(m_names.size());
        m_colours.push_back(colour);
        m_names.push_back(shown);
        m_entries.emplace_back(CKemUserRef::Share(user), number);
        user->SetScreenView(true);
        return user;
    }

    // Whether the list holds these students in this order.
    static bool ListedInOrder(const std::vector<const CKemUser*>& order) {
        const std::vector<CKemUserRef> listed = ListedStudents();
        std::vector<ptrdiff_t> places;
        for (const CKemUser* student : order) {
            const auto found = std::find_if(listed.begin(), listed.end(),
                                            [student](const CKemUserRef& entry) { return entry.Get() == student; });
            if (found == listed.end()) return false;
            places.push_back(found - listed.begin());
        }
        return std::is_sorted(places.begin(), places.end());
    }

    // The students whose turns the view has shown so far, in order, by the
    // number of their first log-on.
    std::vector<int> Turns() const {
        std::vector<int> turns;
        for (const Frame& frame : m_frames) {
            for (const auto& [entry, number] : m_entries) {
                if (entry.Get() != frame.current) continue;
                if (turns.empty() || turns.back() != number) turns.push_back(number);
                break;
            }
        }
        return turns;
    }

    void StoreInterval(int ms) { XmlWriteInt(IXMLNode(settingsRoot.Config()), "ScreenShowInterval", ms); }

    // The student whose colour this is, within what the encoding changes.
    int OwnerOf(const QColor& pixel) const {
        for (size_t i = 0; i < m_colours.size(); ++i) {
            const Colour& c = m_colours[i];
            if (std::abs(pixel.red() - c.red) < 40 && std::abs(pixel.green() - c.green) < 40 &&
                std::abs(pixel.blue() - c.blue) < 40)
                return static_cast<int>(i);
        }
        return -1;
    }

    Frame Look() {
        Frame frame;
        frame.title = Form().windowTitle().toStdString();
        frame.line = Form().NoPictureText().toStdString();
        frame.current = Form().CurrentUser();
        const QImage drawn = Form().centralWidget()->grab().toImage();
        const int w = drawn.width();
        const int h = drawn.height();
        // Away from the middle, where the line is written.
        const int owners[] = {OwnerOf(drawn.pixelColor(w / 4, h / 4)), OwnerOf(drawn.pixelColor(3 * w / 4, h / 4)),
                              OwnerOf(drawn.pixelColor(w / 4, 3 * h / 4)),
                              OwnerOf(drawn.pixelColor(3 * w / 4, 3 * h / 4))};
        // Part of a student's picture is his picture too.
        for (int owner : owners) {
            if (owner >= 0) frame.owner = owner;
        }
        for (int y = 0; y < h && !frame.textDrawn; y += 2) {
            for (int x = 0; x < w; x += 2) {
                const QColor pixel = drawn.pixelColor(x, y);
                if (pixel.red() < 100 && pixel.green() < 100 && pixel.blue() < 100) {
                    frame.textDrawn = true;
                    break;
                }
            }
        }
        m_frames.push_back(frame);
        return frame;
    }

    // Pumps until done(), looking at the view before each check.
    bool Watch(const std::function<bool()>& done, int timeoutMs = 10000) {
        return Pump(
            [&] {
                Look();
                return done();
            },
            timeoutMs);
    }
    // Looks at the view for a number of turns of the event loop.
    void WatchTurns(int turns) {
        int seen = 0;
        Watch([&] { return ++seen >= turns; });
    }

    bool Names(const Frame& frame, size_t student) const {
        return frame.title.find("Desktop von " + m_names[student] + " (") == 0;
    }

    // Every picture and every "Kein Bild" line seen was drawn under its
    // own student's name; returns how many frames showed each student's
    // picture.
    std::vector<int> CheckEveryFrame() {
        std::vector<int> shown(m_colours.size(), 0);
        int wrong = 0;
        std::string firstWrong;
        for (const Frame& frame : m_frames) {
            for (size_t i = 0; i < m_names.size(); ++i) {
                const bool picture = frame.owner == static_cast<int>(i);
                const bool line = frame.line == "Kein Bild von " + m_names[i];
                if (picture) ++shown[i];
                if ((!picture && !line) || Names(frame, i)) continue;
                if (wrong++ == 0) {
                    firstWrong = (picture ? "the picture of " : "the line of ") + m_names[i] + " under \"" +
                                 frame.title + "\"";
                }
            }
        }
        EXPECT_EQ(0, wrong) << "first: " << firstWrong << " (of " << m_frames.size() << " frames)";
        return shown;
    }

    std::vector<Frame> m_frames;

private:
    std::shared_ptr<DecodeGate> m_gate = std::make_shared<DecodeGate>();
    std::vector<Colour> m_colours;
    std::vector<std::string> m_names;
    std::vector<std::pair<CKemUserRef, int>> m_entries;
};

// Three students, the middle one silent, at "Schnell": Ben is never shown
// with Anna's picture; while he is waited for the area is empty, and once
// his wait is over it says that no picture of his comes, under his name.
// Two rounds, so that Anna also follows Cem.
TEST_F(SlideShowTest, ASilentStudentIsShownWaitingAndNeverWithTheLastStudentsPicture) {
    AddStudent("Meier", "Anna", kRed);
    CKemUser* ben = AddStudent("Arndt", "Ben", kGreen);
    CKemUser* cem = AddStudent("Zorn", "Cem", kBlue);
    ASSERT_NE(nullptr, cem);
    cls.Student(1).SetSilent(true);
    StoreInterval(kIntervalFast);
    views->ShowScreenView(nullptr);

    for (size_t round = 1; round <= 2; ++round) {
        ASSERT_TRUE(Watch([&] { return Form().AwaitedStudent() == ben && Requests(1) == round; })) << round;
        WatchTurns(20);
        const Frame waiting = Look();
        EXPECT_TRUE(Names(waiting, 1)) << waiting.title;
        EXPECT_EQ(-1, waiting.owner);
        EXPECT_EQ("", waiting.line);

        Form().Timer1Timer();  // his 5 seconds are over
        const Frame failed = Look();
        EXPECT_TRUE(Names(failed, 1)) << failed.title;
        EXPECT_EQ(-1, failed.owner);
        EXPECT_EQ("Kein Bild von Ben Arndt", failed.line);
        EXPECT_TRUE(failed.textDrawn);
        EXPECT_EQ(kIntervalFast, Form().Timer()->interval());

        // Cem's picture, shown for 50 ms, or the show has gone on past him.
        ASSERT_TRUE(Watch([&] {
            return Requests(2) == round && (m_frames.back().owner == 2 || Form().CurrentUser() != cem);
        })) << round;
    }
    const std::vector<int> shown = CheckEveryFrame();
    EXPECT_GT(shown[0], 0);
    EXPECT_EQ(0, shown[1]);
    EXPECT_GT(shown[2], 0);
}

// A student whose answer is refused, or whose connection ends while he is
// waited for, ends his turn at once: the view says that no picture of his
// comes, under his name, and asks the next student after the interval of
// one second; the 5 seconds of the wait for him no longer run.
struct EndedTurn {
    const char* what;
    bool refused;  // else his connection ends
};

void PrintTo(const EndedTurn& turn, std::ostream* out) { *out << turn.what; }

class EndedTurnTest : public SlideShowTest, public ::testing::WithParamInterface<EndedTurn> {};

TEST_P(EndedTurnTest, TheNextStudentIsAskedWithoutTheWait) {
    AddStudent("Meier", "Anna", kRed);
    CKemUser* ben = AddStudent("Arndt", "Ben", kGreen);
    AddStudent("Zorn", "Cem", kBlue);
    ASSERT_NE(nullptr, ben);
    if (GetParam().refused) {
        cls.Student(1).SetAnnouncedScreenSize(kScreenShotMaxSize + 1);
    } else {
        cls.Student(1).SetSilent(true);
    }
    StoreInterval(kInterval1s);
    views->ShowScreenView(nullptr);
    ASSERT_TRUE(Watch([&] { return Requests(1) == 1; }));
    if (!GetParam().refused) cls.Student(1).Reset();

    ASSERT_TRUE(Watch([&] { return !m_frames.back().line.empty(); }));
    const Frame failed = m_frames.back();
    EXPECT_TRUE(Names(failed, 1)) << failed.title;
    EXPECT_EQ("Kein Bild von Ben Arndt", failed.line);
    EXPECT_EQ(-1, failed.owner);
    EXPECT_EQ(nullptr, Form().AwaitedStudent());
    EXPECT_TRUE(Form().Timer()->isActive());
    EXPECT_EQ(kInterval1s, Form().Timer()->interval());

    // Until Cem is asked, Ben's turn holds only the interval: no wait for
    // his answer runs again, and nobody is waited for.
    bool waitedMeanwhile = false;
    ASSERT_TRUE(Watch([&] {
        if (Form().CurrentUser() == ben &&
            (Form().AwaitedStudent() != nullptr || Form().Timer()->interval() != kInterval1s))
            waitedMeanwhile = true;
        return Requests(2) == 1;
    }));
    EXPECT_FALSE(waitedMeanwhile);
    ASSERT_TRUE(Watch([&] { return m_frames.back().owner == 2; }));
    const std::vector<int> shown = CheckEveryFrame();
    EXPECT_EQ(0, shown[1]);
}

INSTANTIATE_TEST_SUITE_P(RefusedOrEnded, EndedTurnTest,
                         ::testing::Values(EndedTurn{"refused", true}, EndedTurn{"ended", false}),
                         [](const ::testing::TestParamInfo<EndedTurn>& info) { return std::string(info.param.what); });

// A student whose connection ends during his turn is named in the line that
// says that no picture of his comes as the caption names him, and the show
// goes on with the student after him in the list's order, at every interval,
// wherever the list puts his row when his connection ends: a room
// computer's row goes back to the computer's name and below the students
// logged on, an admitted guest's row leaves the list. The list is sorted at
// every change notice, as the student list sorts it when it is drawn. He
// logs on again and is marked again while the show is past him, so that
// the whole order shows.
struct LeavingTurn {
    const char* what;
    int interval;
    bool guest;  // else he sits at one of the room's computers
};

void PrintTo(const LeavingTurn& turn, std::ostream* out) { *out << turn.what; }

class LeavingTurnTest : public SlideShowTest, public ::testing::WithParamInterface<LeavingTurn> {};

TEST_P(LeavingTurnTest, TheShowGoesOnWithTheStudentAfterHimUnderHisName) {
    const bool guest = GetParam().guest;
    cls.Server().Table().AddHandler("Identify", LinkStudentHandler);
    cls.Server().Server().SetChangedHandler([](const TListChange& change) {
        if (change.structure && glbKemUserList != nullptr) TakeStudentSnapshot(*glbKemUserList, NameStyle::Full, true);
    });
    if (!guest) {
        for (const char* pc : {"PC1", "PC2", "PC3"}) {
            cls.List().AddKnownComputer(pc);
            cls.List().AddOrUpdate("", "", "", pc);
        }
    }
    CKemUser* alpha = LogOnStudent("Alpha", "Test", "PC1", kRed, guest);
    CKemUser* bravo = LogOnStudent("Bravo", "Test", "PC2", kGreen, guest);
    CKemUser* charlie = LogOnStudent("Charlie", "Test", "PC3", kBlue, guest);
    ASSERT_TRUE(alpha != nullptr && bravo != nullptr && charlie != nullptr);
    // His turn lasts until his connection ends.
    cls.Student(1).SetSilent(true);
    StoreInterval(GetParam().interval);
    views->ShowScreenView(nullptr);

    ASSERT_TRUE(Watch([&] { return Form().AwaitedStudent() == bravo; }));
    cls.Student(1).Reset();
    ASSERT_TRUE(Watch([&] { return !m_frames.back().line.empty(); }));
    const Frame failed = m_frames.back();
    EXPECT_TRUE(Names(failed, 1)) << failed.title;
    EXPECT_EQ("Kein Bild von Test Bravo", failed.line);
    EXPECT_EQ(-1, failed.owner);
    orvtest::SaveScreenshot(*Form().centralWidget(), std::string("SlideShowLeavingTurn_") + GetParam().what);

    // The next student's picture is held until Bravo is back in his place
    // in the list, so that the show cannot come round to it before.
    Gate().Close();
    ASSERT_TRUE(Watch([&] { return Turns().size() >= 3; }));
    CKemUser* back = LogOnStudent("Bravo", "Test", "PC2", kGreen, guest);
    ASSERT_NE(nullptr, back);
    ASSERT_TRUE(Watch([&] { return ListedInOrder({alpha, back, charlie}); }));
    Gate().Open();

    ASSERT_TRUE(Watch([&] { return Turns().size() >= 6; }, 30000));
    std::vector<int> turns = Turns();
    turns.resize(6);
    EXPECT_EQ((std::vector<int>{0, 1, 2, 0, 1, 2}), turns);
    CheckEveryFrame();
}

INSTANTIATE_TEST_SUITE_P(
    AtEachInterval, LeavingTurnTest,
    ::testing::Values(LeavingTurn{"SchnellRoomComputer", kIntervalFast, false},
                      LeavingTurn{"OneSecondRoomComputer", kInterval1s, false},
                      LeavingTurn{"SchnellGuest", kIntervalFast, true},
                      LeavingTurn{"OneSecondGuest", kInterval1s, true}),
    [](const ::testing::TestParamInfo<LeavingTurn>& info) { return std::string(info.param.what); });

// A picture of Anna that is still being decoded when the teacher moves the
// view to Ben never appears under Ben's name; Ben's own picture does.
TEST_F(SlideShowTest, APictureStillDecodingForTheLastStudentNeverShowsUnderTheNext) {
    CKemUser* anna = AddStudent("Meier", "Anna", kRed);
    CKemUser* ben = AddStudent("Arndt", "Ben", kBlue);
    ASSERT_NE(nullptr, ben);
    Gate().Close();
    views->ShowScreenView(anna);
    ASSERT_TRUE(Watch([&] { return Gate().Entered() == 1; }));

    // As the Desktop tab's click on Ben does it.
    views->ShowScreenView(ben);
    ASSERT_TRUE(Watch([&] { return Requests(1) == 1; }));
    ASSERT_TRUE(SettleFrom(1));
    Gate().Open();
    ASSERT_TRUE(Watch([&] { return m_frames.back().owner == 1; }));
    WatchTurns(20);
    const std::vector<int> shown = CheckEveryFrame();
    EXPECT_EQ(0, shown[0]);
    EXPECT_GT(shown[1], 0);
}

}  // namespace
