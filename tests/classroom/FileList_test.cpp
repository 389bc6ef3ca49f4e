#include "classroom/FileList.h"

#include "base/NetText.h"
#include "classroom/CollectRun.h"
#include "classroom/KemCmdBuilders.h"
#include "classroom/TransferConstants.h"
#include "classroom/TransferReport.h"
#include "classroom/TransferSource.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TransferStates.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using orvtest::TempDir;
using orvtest::TransferStates;

TEST(FileListTest, FindIgnoresCaseAndAddOrFindKeepsTheFirst) {
    TFileList list;
    const TFileItem* a = list.AddOrFind("{HOME}\\a.txt", "/t/a.txt", 10, kTransferCollect);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(a, list.AddOrFind("{home}\\A.TXT", "/T/A.txt", 99, kTransferCollect));
    EXPECT_EQ(a, list.Find("{HOME}\\A.txt", "/t/A.TXT", kTransferCollect));
    EXPECT_NE(a, list.AddOrFind("{HOME}\\a.txt", "/t/a.txt", 5, kTransferDistribute));
    EXPECT_EQ(15, list.Total());
    EXPECT_EQ(2, list.Count());
    // A negative size from a listing counts as unknown.
    list.AddOrFind("{HOME}\\n", "/t/n", -50, kTransferCollect);
    EXPECT_EQ(15, list.Total());
}

// The student's PC compares names without regard to case, umlauts
// included, and may echo a path so: the block goes on where it stood instead
// of the file starting again from its beginning.
TEST(FileListTest, AnEchoedPathMatchesWhateverTheCaseOfItsUmlauts) {
    TempDir dir;
    dir.WriteFile("Übung.txt", "AAAABBBB");
    TFileList list;
    list.AddOrFind(dir.Path("Übung.txt"), "{HOME}\\Übung.txt", 0, kTransferDistribute);
    EXPECT_EQ(1, list.Count());
    EXPECT_NE(nullptr, list.Find(dir.Path("ÜBUNG.TXT"), "{home}\\übung.txt", kTransferDistribute));
    ASSERT_TRUE(list.Start());
    const TTransferReply reply = list.AnswerRead(TReadRequest{dir.Path("übung.txt"), 4, 32768, ""}, TTransferPeer{});
    ASSERT_TRUE(reply.send);
    EXPECT_NE(std::string::npos, reply.send->find("QkJCQg=="));  // "BBBB"
    EXPECT_EQ(std::string::npos, reply.send->find("QUFBQ"));     // not "AAAA..." again
}

// One rule for every look at a list: the row's bar and the list's own
// figure are the same number.
TEST(FileListTest, ProgressOfEveryState) {
    TransferStates states;
    struct Case {
        const char* state;
        std::function<void(TFileList&)> make;
        int progress;
        bool cancelled, ended;
        int failed = 0;
    };
    const Case cases[] = {
        {"new", [](TFileList&) {}, 0, false, false},
        {"ended with nothing to do", [](TFileList& l) { TransferStates::FinishedEmpty(l); }, 100, false, true},
        {"started", [&](TFileList& l) { states.Distribution(l, 1000, 0); }, 0, false, false},
        {"partly done", [&](TFileList& l) { states.Distribution(l, 3000, 1000); }, 33, false, false},
        {"done", [&](TFileList& l) { states.Distribution(l, 100000, 100000); }, 100, false, true},
        {"empty file done", [&](TFileList& l) { states.Distribution(l, 0, 0); }, 0, false, false},
        {"cancelled", [&](TFileList& l) { states.Cancelled(l, 1000, 400); }, 40, true, true},
        {"waiting for a size", [](TFileList& l) { l.AddOrFind("{HOME}\\a", "/t/a", 0, kTransferCollect); }, 0, false,
         false},
        // Ended, but not complete: the bar shows what arrived.
        {"connection lost", [&](TFileList& l) { states.ConnectionLost(l, 100000, 40000); }, 40, false, true, 1},
        {"connection lost at once", [&](TFileList& l) { states.ConnectionLost(l, 1000, 0); }, 0, false, true, 1},
    };
    for (const Case& c : cases) {
        TFileList list;
        c.make(list);
        const TTransferStatus status = list.Status();
        EXPECT_EQ(c.progress, list.Progress()) << c.state;
        EXPECT_EQ(c.progress, status.progress) << c.state;
        EXPECT_EQ(c.cancelled, status.cancelled) << c.state;
        EXPECT_EQ(c.ended, list.IsEnded()) << c.state;
        EXPECT_EQ(c.failed, status.failed) << c.state;
    }
}

TEST(FileListTest, EmptyFileEndsWithItsFirstAnswer) {
    TempDir dir;
    dir.WriteFile("leer.txt", "");
    TFileList list;
    list.AddOrFind(dir.Path("leer.txt"), "{HOME}\\KEM-Dateiaustausch\\leer.txt", 0, kTransferDistribute);
    ASSERT_TRUE(list.Start());
    const TTransferReply reply = list.AnswerRead(TReadRequest{dir.Path("leer.txt"), 0, 32768, ""}, TTransferPeer{});
    EXPECT_FALSE(reply.send);
    EXPECT_EQ(100, list.Progress());
}

TEST(FileListTest, StartSkipsAFileThatCannotBeReadAndCancelEndsOnce) {
    TempDir dir;
    dir.WriteFile("b.txt", "BBBB");
    TFileList list;
    list.AddOrFind(dir.Path("fehlt.txt"), "{HOME}\\fehlt.txt", 0, kTransferDistribute);
    list.AddOrFind(dir.Path("b.txt"), "{HOME}\\b.txt", 0, kTransferDistribute);
    std::string source;
    const std::shared_ptr<const std::string> first = list.Start(&source);
    ASSERT_TRUE(first);
    EXPECT_EQ(dir.Path("b.txt"), source);
    EXPECT_NE(std::string::npos, first->find("QkJCQg=="));  // "BBBB"
    EXPECT_TRUE(list.ItemInfo(0)->error);
    EXPECT_FALSE(list.ItemInfo(1)->error);
    EXPECT_TRUE(list.Cancel());
    EXPECT_FALSE(list.Cancel());
    // The student's next answer ends the chain: nothing more goes out.
    EXPECT_FALSE(list.AnswerRead(TReadRequest{dir.Path("b.txt"), 4, 32768, ""}, TTransferPeer{}).send);
    EXPECT_TRUE(list.IsEnded());
    EXPECT_FALSE(list.IsRunning());
}

TEST(FileListTest, ListingAndBlocksAreTakenOnlyForACollectThatWasSent) {
    TempDir dir;
    TFileList list;
    const TListing listing{"{HOME}\\", dir.path() + "/", "FILE|a.txt|3"};
    TTransferReply reply;
    EXPECT_FALSE(list.TakeListing(listing, TTransferPeer{"Anna", "Meier", "Meier,Anna"}, reply));
    EXPECT_FALSE(list.AnswerWrite(TWriteRequest{dir.Path("a_(Meier,Anna).txt"), 0, "", true, {'x'}}, {}).send);
    EXPECT_EQ(0, list.Count());
    EXPECT_FALSE(list.IsRunning());

    list.ExpectListing(std::make_shared<CCollectRun>());
    EXPECT_TRUE(list.IsRunning());
    ASSERT_TRUE(list.TakeListing(listing, TTransferPeer{"Anna", "Meier", "Meier,Anna"}, reply));
    ASSERT_TRUE(reply.send);
    EXPECT_EQ(1, list.Count());
    // Once: a second listing of the same collect is not taken.
    EXPECT_FALSE(list.TakeListing(listing, TTransferPeer{"Anna", "Meier", "Meier,Anna"}, reply));
    EXPECT_EQ(1, list.Count());
}

TEST(FileListTest, SizesAStudentListsAreBoundedSoTheTotalStaysSound) {
    TempDir dir;
    TFileList list;
    list.ExpectListing(std::make_shared<CCollectRun>());
    // Each size alone fits; their sum would not.
    const TListing listing{"{HOME}\\", dir.path() + "/",
                           "FILE|a.txt|9223372036854775807\r\nFILE|b.txt|9223372036854775807\r\n"
                           "FILE|c.txt|4611686018427387904"};
    TTransferReply reply;
    ASSERT_TRUE(list.TakeListing(listing, TTransferPeer{"Anna", "Meier", "Meier,Anna"}, reply));
    ASSERT_EQ(3, list.Count());
    // No file is taken past the collect limit, so none can be listed larger.
    EXPECT_EQ(kMaxCollectFileSize, list.ItemInfo(0)->size);
    EXPECT_EQ(3 * kMaxCollectFileSize, list.Total());
    EXPECT_EQ(0, list.Progress());
}

// The floor is the free space a collect leaves on the teacher's disk: a
// block that would eat into it fails its file, which leaves nothing behind,
// and the collect goes on with the next file.
TEST(FileListTest, ACollectLeavesTheFreeSpaceFloorAndGoesOnWithTheNextFile) {
    struct Case {
        int64_t floor;
        bool delivered;
    };
    for (const Case& c : {Case{std::numeric_limits<int64_t>::max(), false}, Case{0, true},
                          Case{CCollectRun::kAutomaticFloor, true}}) {
        SCOPED_TRACE(c.floor);
        TempDir dir;
        TFileList list;
        list.ExpectListing(std::make_shared<CCollectRun>(c.floor));
        const TTransferPeer peer{"Anna", "Meier", "Meier,Anna"};
        TTransferReply reply;
        ASSERT_TRUE(list.TakeListing(TListing{"{HOME}\\", dir.path() + "/", "FILE|a.txt|3\r\nFILE|b.txt|3"},
                                     peer, reply));
        const std::string target = list.ItemInfo(0)->target;
        reply = list.AnswerWrite(TWriteRequest{target, 0, "", true, {'a', 'b', 'c'}}, peer);
        ASSERT_TRUE(reply.send);
        if (c.delivered) {
            reply = list.AnswerWrite(TWriteRequest{target, 3, "", true, {}}, peer);
            ASSERT_TRUE(reply.send);
        }
        EXPECT_EQ(!c.delivered, list.ItemInfo(0)->error);
        // Either way the student is asked for the next file.
        EXPECT_EQ(BuildReadFileCmd("{HOME}\\b.txt", list.ItemInfo(1)->target, false, 0, kTransferBlockSize, true),
                  *reply.send);
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            ++files;
            EXPECT_EQ(target, entry.path().string());
        }
        EXPECT_EQ(c.delivered ? 1 : 0, files);
    }
}

// The failures of a report as "student|file|reason", in order.
std::vector<std::string> Failures(const CTransferReport& report) {
    std::vector<std::string> lines;
    for (const TTransferFailure& f : report.Failures()) lines.push_back(f.student + "|" + f.file + "|" + f.reason);
    return lines;
}

// A student that stopped answering: once the deadline has passed his
// current and remaining files fail, the report names each, and an answer
// that comes later finds nothing to carry on.
// A started distribution of a.txt (with the given bytes) and b.txt to Anna
// Meier, with its report.
struct TwoFiles {
    explicit TwoFiles(const std::string& a) {
        dir.WriteFile("a.txt", a);
        dir.WriteFile("b.txt", "BBBB");
        list.SetReport(report, "Anna Meier");
        list.AddOrFind(dir.Path("a.txt"), "{HOME}\\KEM-Dateiaustausch\\a.txt", 0, kTransferDistribute);
        list.AddOrFind(dir.Path("b.txt"), "{HOME}\\KEM-Dateiaustausch\\b.txt", 0, kTransferDistribute);
        started = list.Start() != nullptr;
    }
    TempDir dir;
    std::shared_ptr<CTransferReport> report = std::make_shared<CTransferReport>();
    TFileList list;
    bool started = false;
};

TEST(FileListTest, NoProgressUntilTheDeadlineFailsTheRestAndALateAnswerIsIgnored) {
    TwoFiles two(std::string(5000, 'a'));
    ASSERT_TRUE(two.started);
    TFileList& list = two.list;
    const TempDir& dir = two.dir;
    const CTransferReport* report = two.report.get();
    list.AnswerRead(TReadRequest{dir.Path("a.txt"), 1024, kTransferBlockSize, ""}, TTransferPeer{});
    const int64_t now = TFileList::NowMs();

    int64_t due = 0;
    EXPECT_FALSE(list.ExpireIfStalled(now, 60000, due));
    EXPECT_GT(due, now);
    EXPECT_LE(due, now + 60000);
    EXPECT_TRUE(list.IsRunning());
    EXPECT_TRUE(list.ExpireIfStalled(due, 60000, due));
    EXPECT_EQ(0, due);
    EXPECT_TRUE(list.IsEnded());
    EXPECT_FALSE(list.IsRunning());
    EXPECT_EQ(kFailNoAnswer, list.ItemInfo(0)->failure);
    EXPECT_EQ(kFailNoAnswer, list.ItemInfo(1)->failure);
    EXPECT_EQ(Failures(*report), (std::vector<std::string>{"Anna Meier|a.txt|keine Antwort",
                                                            "Anna Meier|b.txt|keine Antwort"}));
    // What the student confirmed arrived, no more.
    EXPECT_EQ(1024 * 100 / 5004, list.Progress());

    EXPECT_FALSE(list.AnswerRead(TReadRequest{dir.Path("a.txt"), 5000, kTransferBlockSize, ""}, TTransferPeer{}).send);
    EXPECT_EQ(2, list.Failures());
    EXPECT_FALSE(list.ExpireIfStalled(now + 10 * 60000, 60000, due));
    EXPECT_EQ(0, due);
    EXPECT_EQ(2u, report->Failures().size());
}

// While the teacher has the box about a student's error in front of him,
// the student waits for him: that is no silence of the student's.
TEST(FileListTest, TheTeachersBoxAboutAStudentErrorStopsTheDeadline) {
    TwoFiles two("AAAA");
    ASSERT_TRUE(two.started);
    TFileList& list = two.list;
    const TTransferReply reply = list.AnswerRead(TReadRequest{two.dir.Path("a.txt"), 0, 0, "Festplatte voll"},
                                                 TTransferPeer{"Anna", "Meier", "Meier,Anna"});
    EXPECT_EQ("Fehler von Anna Meier\r\nFestplatte voll\r\nDatei: a.txt", reply.errorBox);
    // The box shows it whole: no details.
    EXPECT_EQ("", reply.errorDetails);
    int64_t due = 0;
    EXPECT_FALSE(list.ExpireIfStalled(TFileList::NowMs() + 3600000, 0, due));
    EXPECT_EQ(0, due);

    list.TeacherAnswered();
    EXPECT_TRUE(list.ExpireIfStalled(TFileList::NowMs() + 3600000, 0, due));
    EXPECT_EQ(Failures(*two.report),
              (std::vector<std::string>{"Anna Meier|a.txt|Meldung des Schülers: Festplatte voll",
                                        "Anna Meier|b.txt|keine Antwort"}));
}

// A student's error text is capped at 12 lines, whichever kind of line
// break parts them: none makes the teacher's box taller.
TEST(FileListTest, TheBoxOfAStudentsErrorHasAtMostTwelveLinesOfItWhateverBreaksThem) {
    TransferStates states;
    const char* const breaks[] = {"\r\n", "\r", "\n", "\v", "\f", "\xE2\x80\xA8", "\xE2\x80\xA9"};
    int files = 0;
    for (const char* brk : breaks) {
        SCOPED_TRACE(testing::PrintToString(std::string(brk)));
        std::string errmsg;
        for (int i = 1; i <= 300; ++i) errmsg += "Zeile " + std::to_string(i) + brk;
        const std::string box = states.StudentErrorBox("Anna", "Meier", errmsg);
        std::string expected = "Fehler von Anna Meier";
        for (int i = 1; i <= 12; ++i) expected += "\r\nZeile " + std::to_string(i);
        EXPECT_EQ(expected + " …\r\nDatei: file" + std::to_string(++files) + ".txt", box);
    }
}

// Past the box's twelve lines the student's text is not lost: its first
// 1024 bytes are in the box's details, the log line and the end's report,
// each ending in the mark of the cut after the last whole line that leaves
// room for it; a text that fits is whole in each, unmarked.
TEST(FileListTest, AStudentsErrorTextIsInTheDetailsTheLogAndTheReportMarkedWhereCut) {
    const TTransferPeer anna{"Anna", "Meier", "Meier,Anna"};
    std::string errmsg;
    for (int i = 1; i <= 300; ++i) errmsg += "Zeile " + std::to_string(i) + "\r\n";
    // "Zeile 103" would end at 1023 bytes, beyond the room for the mark.
    std::string kept = "Zeile 1";
    for (int i = 2; i <= 102; ++i) kept += "\r\nZeile " + std::to_string(i);
    kept += " …";
    struct Case {
        const char* what;
        std::string errmsg;
        std::string kept;  // in the details, the log and the report
    };
    const Case cases[] = {
        {"300 lines", errmsg, kept},
        {"two lines", "Boom\r\nzweite Zeile", "Boom\r\nzweite Zeile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        TwoFiles two("AAAA");
        ASSERT_TRUE(two.started);
        const TTransferReply reply = two.list.AnswerRead(TReadRequest{two.dir.Path("a.txt"), 0, 0, c.errmsg}, anna);
        const std::string details = "Fehler von Anna Meier\r\n" + c.kept + "\r\nDatei: a.txt";
        EXPECT_EQ(details, reply.errorDetails.empty() ? reply.errorBox : reply.errorDetails);
        EXPECT_TRUE(log.Contains("SrvFileReadHandler: Fehler von Anna Meier | " + JoinLines(c.kept) + " | Datei: a.txt\r\n"))
            << log.Text();
        EXPECT_EQ(Failures(*two.report).front(), "Anna Meier|a.txt|Meldung des Schülers: " + JoinLines(c.kept));
    }
    std::string box = "Fehler von Anna Meier";
    for (int i = 1; i <= 12; ++i) box += "\r\nZeile " + std::to_string(i);
    TwoFiles two("AAAA");
    ASSERT_TRUE(two.started);
    EXPECT_EQ(box + " …\r\nDatei: a.txt",
              two.list.AnswerRead(TReadRequest{two.dir.Path("a.txt"), 0, 0, errmsg}, anna).errorBox);
}

// The box marks its cut also where its twelve lines come within the mark of
// the cap on bytes: a twelfth line that leaves no room for it goes whole.
// Eleven lines "a", a twelfth of "z" that brings them to so many bytes, and
// one more.
TEST(FileListTest, TheBoxOfAStudentsErrorMarksItsCutAlsoAtTheCapOnBytes) {
    const TTransferPeer anna{"Anna", "Meier", "Meier,Anna"};
    struct Case {
        size_t twelveLines;
        const char* boxEnds;
        bool detailsWhole;  // else as the box
    };
    const Case cases[] = {
        {1018, "z …\r\nDatei: a.txt", true},
        {1022, "a …\r\nDatei: a.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.twelveLines);
        std::string atTheCap;
        for (int i = 0; i < 11; ++i) atTheCap += "a\r\n";
        atTheCap += std::string(c.twelveLines - atTheCap.size(), 'z') + "\r\nmehr";
        TwoFiles two("AAAA");
        ASSERT_TRUE(two.started);
        const TTransferReply reply = two.list.AnswerRead(TReadRequest{two.dir.Path("a.txt"), 0, 0, atTheCap}, anna);
        EXPECT_TRUE(reply.errorBox.ends_with(c.boxEnds)) << reply.errorBox.substr(reply.errorBox.size() - 30);
        if (c.detailsWhole) {
            EXPECT_EQ("Fehler von Anna Meier\r\n" + atTheCap + "\r\nDatei: a.txt", reply.errorDetails);
        } else {
            EXPECT_EQ("", reply.errorDetails) << "the box shows all that is kept";
        }
    }
}

// A distribution's students share one open source, which keeps the blocks
// built for them. However a student's transfer ends, its list lets go of the
// source at once: the last to let go closes the file (whose name the console
// removes as the transfer ends) and frees the kept blocks, instead of holding
// both until the next transfer.
TEST(FileListTest, EveryEndOfATransferLetsGoOfTheSharedSource) {
    struct Case {
        const char* name;
        std::function<void(TFileList&)> end;
    };
    const Case cases[] = {
        {"cancelled", [](TFileList& l) { EXPECT_TRUE(l.Cancel()); }},
        {"connection lost", [](TFileList& l) { l.PeerGone(); }},
        {"no answer",
         [](TFileList& l) {
             int64_t due = 0;
             EXPECT_TRUE(l.ExpireIfStalled(TFileList::NowMs() + 3600000, 60000, due));
         }},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.WriteFile("paket.zip", std::string(100000, 'p'));
        const std::string path = dir.Path("paket.zip");
        const auto source = std::make_shared<CTransferSource>(path, true);
        TFileList first, second;
        for (TFileList* list : {&first, &second})
            list->AddOrFind(path, "{HOME}\\KEM-Dateiaustausch\\paket.zip", 0, kTransferDistribute, source);
        ASSERT_TRUE(first.Start()) << c.name;
        ASSERT_TRUE(second.Start()) << c.name;
        ASSERT_TRUE(first.AnswerRead(TReadRequest{path, 1024, kTransferBlockSize, ""}, TTransferPeer{}).send) << c.name;
        c.end(first);
        c.end(second);
        EXPECT_TRUE(first.IsEnded()) << c.name;
        EXPECT_EQ(1, source.use_count()) << c.name;
    }
}

// A collect whose listing never came has no file to name: the student
// fails as a whole, and a listing that comes later is not taken.
TEST(FileListTest, ACollectWithoutItsListingFailsAsAWhole) {
    TempDir dir;
    const auto report = std::make_shared<CTransferReport>();
    TFileList list;
    list.SetReport(report, "Anna Meier");
    list.ExpectListing(std::make_shared<CCollectRun>());
    int64_t due = 0;
    EXPECT_TRUE(list.ExpireIfStalled(TFileList::NowMs() + 3600000, 60000, due));
    EXPECT_EQ(Failures(*report), std::vector<std::string>{"Anna Meier||keine Antwort"});
    EXPECT_EQ(1, list.Status().failed);
    EXPECT_EQ(0, list.Progress());
    TTransferReply reply;
    EXPECT_FALSE(list.TakeListing(TListing{"{HOME}\\", dir.path() + "/", "FILE|a.txt|3"},
                                  TTransferPeer{"Anna", "Meier", "Meier,Anna"}, reply));
}

std::vector<std::string> Cancels(const CTransferReport& report) {
    std::vector<std::string> lines;
    for (const TTransferFailure& c : report.Cancels()) lines.push_back(c.student + "|" + c.file + "|" + c.reason);
    return lines;
}

// A cancel says per file what it left undone: the file a student got only
// part of (he keeps it, under its own name), the one he got whole but did
// not confirm, those never sent, the files not collected; nothing of a list
// that had ended.
TEST(FileListTest, ACancelReportsPerFileWhatItLeftUndone) {
    TempDir dir;
    dir.WriteFile("gross.txt", std::string(3000, 'g'));
    dir.WriteFile("klein.txt", std::string(500, 'k'));
    const TTransferPeer peer{"Anna", "Meier", "Meier,Anna"};
    struct Case {
        const char* name;
        std::function<void(TFileList&)> run;
        std::vector<std::string> cancelled;
    };
    const Case cases[] = {
        {"distribution begun",
         [&](TFileList& l) {
             l.AddOrFind(dir.Path("gross.txt"), "{HOME}\\K\\gross.txt", 0, kTransferDistribute);
             l.AddOrFind(dir.Path("klein.txt"), "{HOME}\\K\\klein.txt", 0, kTransferDistribute);
             ASSERT_TRUE(l.Start());
         },
         {"Anna Meier|gross.txt|beim Schüler unvollständig", "Anna Meier|klein.txt|nicht gesendet"}},
        {"sent whole, not confirmed",
         [&](TFileList& l) {
             l.AddOrFind(dir.Path("klein.txt"), "{HOME}\\K\\klein.txt", 0, kTransferReturn);
             ASSERT_TRUE(l.Start());
         },
         {"Anna Meier|klein.txt|gesendet, nicht bestätigt"}},
        {"collect without its listing",
         [&](TFileList& l) { l.ExpectListing(std::make_shared<CCollectRun>()); },
         {"Anna Meier||nicht eingesammelt"}},
        {"collect half way",
         [&](TFileList& l) {
             l.ExpectListing(std::make_shared<CCollectRun>());
             TTransferReply reply;
             ASSERT_TRUE(l.TakeListing(TListing{"{HOME}\\", dir.path() + "/", "FILE|a.txt|6\r\nFILE|b.txt|3"}, peer,
                                       reply));
             ASSERT_TRUE(l.AnswerWrite(TWriteRequest{l.ItemInfo(0)->target, 0, "", true, {'a', 'b', 'c'}}, peer).send);
         },
         {"Anna Meier|a.txt|nicht eingesammelt", "Anna Meier|b.txt|nicht eingesammelt"}},
        {"ended before", [&](TFileList& l) { TransferStates::FinishedEmpty(l); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto report = std::make_shared<CTransferReport>();
        TFileList list;
        list.SetReport(report, "Anna Meier");
        c.run(list);
        list.Cancel();
        EXPECT_EQ(Cancels(*report), c.cancelled);
        EXPECT_TRUE(report->Failures().empty());
        EXPECT_FALSE(report->HasProblems());
    }
}

// A file held back from a student fails his row: not a finished list at
// 100 %, and the report lists it as not sent, under his name.
TEST(FileListTest, AWithheldFileFailsTheRowAndIsListedAsNotSent) {
    const auto report = std::make_shared<CTransferReport>();
    TFileList list;
    list.SetReport(report, "Anna Meier");
    list.Withhold("Notiz_(Meier,Anna).txt", kFailIsLink);
    EXPECT_FALSE(list.Start());
    const TTransferStatus status = list.Status();
    EXPECT_TRUE(status.ended);
    EXPECT_EQ(1, status.failed);
    EXPECT_EQ(0, status.progress);
    ASSERT_EQ(1u, report->Refusals().size());
    EXPECT_EQ("Anna Meier", report->Refusals()[0].student);
    EXPECT_EQ("Notiz_(Meier,Anna).txt", report->Refusals()[0].file);
    EXPECT_TRUE(report->HasProblems());
}

// The student's connection ended: every file not yet through fails with the
// reason, the one half-received is not left behind.
TEST(FileListTest, ALostConnectionFailsTheRestAndLeavesNoHalfFile) {
    TempDir dir;
    const auto report = std::make_shared<CTransferReport>();
    TFileList list;
    list.SetReport(report, "Anna Meier");
    list.ExpectListing(std::make_shared<CCollectRun>());
    const TTransferPeer peer{"Anna", "Meier", "Meier,Anna"};
    TTransferReply reply;
    ASSERT_TRUE(list.TakeListing(TListing{"{HOME}\\", dir.path() + "/", "FILE|a.txt|6\r\nFILE|b.txt|3"}, peer,
                                 reply));
    ASSERT_TRUE(list.AnswerWrite(TWriteRequest{list.ItemInfo(0)->target, 0, "", true, {'a', 'b', 'c'}}, peer).send);
    EXPECT_FALSE(std::filesystem::is_empty(dir.path()));
    list.PeerGone();
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_EQ(Failures(*report), (std::vector<std::string>{"Anna Meier|a.txt|Verbindung verloren",
                                                            "Anna Meier|b.txt|Verbindung verloren"}));
    EXPECT_EQ(3 * 100 / 9, list.Progress());
    // Only a running transfer can lose its connection.
    list.PeerGone();
    EXPECT_EQ(2u, report->Failures().size());
}

}  // namespace
