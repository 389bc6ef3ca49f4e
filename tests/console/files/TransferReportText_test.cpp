// The box at the end of a transfer: each student's files together under his
// name, whatever order they failed in; renames and files not sent in parts
// of their own; every entry in its text, marked as the box needs it to cut
// the list truly; and a bound on what one student can make it hold.
#include "console/files/TransferReportText.h"

#include "base/NetText.h"
#include "classroom/TransferReport.h"
#include "console/files/FilesTabTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using K = BoxLineKind;

TEST(TransferReportTextTest, GroupsEachStudentsFilesAndKeepsThePartsApart) {
    CTransferReport report;
    EXPECT_TRUE(TransferReportListing(report).Empty());
    report.Failed("Anna Berg", "Aufsatz.txt", "keine Antwort");
    report.Failed("Carl Adler", "AusteilenKemPackTmp.zip", "Verbindung verloren");
    report.Failed("Anna Berg", "Bild.png", "Meldung des Schülers: Zugriff verweigert");
    report.Failed("Lena Lang", "", "keine Antwort");
    report.Renamed("Anna Berg", "Çal??ma ?.txt", "Çal__ma __(Berg,Anna).txt");
    report.Refused("Lösung-ş_(Berg,Anna).txt", kUnsendableReason);
    const BoxListing listing = TransferReportListing(report);
    EXPECT_EQ(listing.Text(),
              "Nicht übertragen:\r\n"
              "Anna Berg\r\n"
              "    Aufsatz.txt: keine Antwort\r\n"
              "    Bild.png: Meldung des Schülers: Zugriff verweigert\r\n"
              "Carl Adler\r\n"
              "    AusteilenKemPackTmp.zip: Verbindung verloren\r\n"
              "Lena Lang\r\n"
              "    (keine Dateiliste): keine Antwort\r\n"
              "\r\n"
              "Beim Einsammeln umbenannt:\r\n"
              "Anna Berg\r\n"
              "    Çal??ma ?.txt → Çal__ma __(Berg,Anna).txt\r\n"
              "\r\n"
              "Nicht gesendet:\r\n"
              "    Lösung-ş_(Berg,Anna).txt: "
              "enthält Zeichen, die nicht zu den Schüler-PCs übertragen werden können");
    // Each part's title a heading, each student a group, each file an entry.
    EXPECT_EQ(listing.Kinds(), (std::vector<BoxLineKind>{K::Heading, K::Group, K::Entry, K::Entry, K::Group, K::Entry,
                                                         K::Group, K::Entry, K::Text, K::Heading, K::Group, K::Entry,
                                                         K::Text, K::Heading, K::Entry}));
}

// However long, the report's text holds every entry, each under its part
// and student, and no count of its own: what a box leaves out it counts
// itself, for the rows it has.
TEST(TransferReportTextTest, ALongReportListsEveryEntryUnderItsPartAndStudent) {
    CTransferReport report;
    const size_t failures = 25;
    for (size_t i = 0; i < failures; ++i) report.Failed("Anna Berg", 'f' + std::to_string(i) + ".txt", "keine Antwort");
    for (size_t i = 0; i < 300; ++i) report.Renamed("Bert Bauer", 'r' + std::to_string(i) + '?', 'r' + std::to_string(i) + '_');
    report.Refused({"Notiz_(Berg,Anna).txt", "symbolische Verknüpfung", "Anna Berg", true});
    report.Cancelled("Carl Adler", "Bild.png", "nicht eingesammelt");
    const BoxListing listing = TransferReportListing(report);
    const std::string& text = listing.Text();
    for (size_t i = 0; i < failures; ++i)
        EXPECT_NE(std::string::npos, text.find("    f" + std::to_string(i) + ".txt: keine Antwort\r\n"));
    for (size_t i = 0; i < 300; ++i)
        EXPECT_NE(std::string::npos, text.find("    r" + std::to_string(i) + "? → r" + std::to_string(i) + "_"));
    EXPECT_NE(std::string::npos, text.find("Beim Einsammeln umbenannt:\r\nBert Bauer\r\n    r0? → r0_"));
    EXPECT_TRUE(text.ends_with("Nicht gesendet:\r\nAnna Berg\r\n    Notiz_(Berg,Anna).txt: symbolische Verknüpfung\r\n"
                               "\r\nAbgebrochen:\r\nCarl Adler\r\n    Bild.png: nicht eingesammelt"))
        << text;
    EXPECT_EQ(std::string::npos, text.find("weitere"));
    const std::vector<BoxLineKind>& kinds = listing.Kinds();
    EXPECT_EQ(kinds.size(), SplitLines(text).size());
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), K::Entry), static_cast<long>(failures + 300 + 2));
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), K::Heading), 4);
    // Anna in two parts, Bert and Carl in one each.
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), K::Group), 4);
}

// What one student can make the report hold is bounded, and does not crowd
// out the others; what is not kept is still counted, in the text and in the
// details.
TEST(TransferReportTextTest, OneStudentFillsOnlyHisOwnShareOfTheReport) {
    CTransferReport report;
    const std::string name(400, 'n');
    const std::string reason(400, 'r');
    size_t flood = 0;
    while (report.Dropped() == 0) report.Failed("Hostile", name + std::to_string(flood++), reason);
    for (int i = 0; i < 1000; ++i) report.Failed("Hostile", name, reason);
    report.Failed("Anna Berg", "a.txt", "keine Antwort");
    const size_t kept = report.Failures().size() - 1;
    EXPECT_LT(kept * (name.size() + reason.size()), CTransferReport::kMaxStudentBytes);
    EXPECT_GT(kept * (name.size() + reason.size() + 200), CTransferReport::kMaxStudentBytes);
    EXPECT_EQ(report.Failures().back().student, "Anna Berg");
    EXPECT_EQ(report.Dropped(), 1001u);
    const BoxListing listing = TransferReportListing(report);
    const std::string& text = listing.Text();
    EXPECT_LT(text.size(), 2 * CTransferReport::kMaxStudentBytes);
    EXPECT_NE(std::string::npos, text.find("    a.txt: keine Antwort"));
    EXPECT_TRUE(text.ends_with("\r\n\r\n... und 1001 weitere (zu viele, nicht einzeln aufgeführt)")) << text.substr(text.size() - 200);
    // The line that counts them is no entry of the list: a box keeps it.
    EXPECT_EQ(listing.Kinds().back(), K::Text);

    // However many students, the report as a whole stays bounded.
    CTransferReport many;
    for (int s = 0; s < 40; ++s) {
        const std::string student = std::string("S") + std::to_string(s);
        for (int i = 0; i < 200; ++i) many.Failed(student, name + std::to_string(i), reason);
    }
    size_t bytes = 0;
    for (const TTransferFailure& f : many.Failures()) bytes += f.student.size() + f.file.size() + f.reason.size();
    EXPECT_LE(bytes, CTransferReport::kMaxBytes);
    EXPECT_GT(many.Dropped(), 0u);
}

TEST(TransferReportTextTest, UnreadableFilesFollowThePackagesMessage) {
    EXPECT_EQ(kPackageFailed, PackageFailedListing({}).Text());
    EXPECT_EQ(std::string(kPackageFailed) + "\r\n\r\n/a/x.txt", PackageFailedListing({"/a/x.txt"}).Text());
    std::vector<std::string> many;
    for (size_t i = 0; i < 22; ++i) many.push_back("/a/" + std::to_string(i));
    const BoxListing listing = PackageFailedListing(many);
    EXPECT_TRUE(listing.Text().starts_with(std::string(kPackageFailed) + "\r\n\r\n/a/0\r\n"));
    EXPECT_TRUE(listing.Text().ends_with("\r\n/a/20\r\n/a/21"));
    // The message and the blank line are the box's text, each file an entry.
    std::vector<BoxLineKind> kinds{K::Text, K::Text};
    kinds.insert(kinds.end(), many.size(), K::Entry);
    EXPECT_EQ(listing.Kinds(), kinds);
}

}  // namespace
