// The box at the end of a transfer: each student's files together under his
// name, whatever order they failed in; renames and files not sent in parts
// of their own; and a bound on its length that still counts the rest.
#include "console/files/TransferReportText.h"

#include "classroom/TransferReport.h"
#include "console/files/FilesTabTexts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TransferReportTextTest, GroupsEachStudentsFilesAndKeepsThePartsApart) {
    CTransferReport report;
    EXPECT_EQ("", TransferReportText(report));
    report.Failed("Anna Berg", "Aufsatz.txt", "keine Antwort");
    report.Failed("Carl Adler", "AusteilenKemPackTmp.zip", "Verbindung verloren");
    report.Failed("Anna Berg", "Bild.png", "Meldung des Schülers: Zugriff verweigert");
    report.Failed("Lena Lang", "", "keine Antwort");
    report.Renamed("Anna Berg", "Çal??ma ?.txt", "Çal__ma __(Berg,Anna).txt");
    report.Refused("Lösung-ş_(Berg,Anna).txt", kUnsendableReason);
    EXPECT_EQ(TransferReportText(report),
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
}

TEST(TransferReportTextTest, ALongReportShowsItsFirstLinesAndTheDetailsHoldTheWhole) {
    CTransferReport report;
    const size_t failures = kReportLinesShown + 5;
    for (size_t i = 0; i < failures; ++i) report.Failed("Anna Berg", 'f' + std::to_string(i) + ".txt", "keine Antwort");
    for (size_t i = 0; i < 300; ++i) report.Renamed("Bert Bauer", 'r' + std::to_string(i) + '?', 'r' + std::to_string(i) + '_');
    report.Refused({"Notiz_(Berg,Anna).txt", "symbolische Verknüpfung", "Anna Berg", true});
    report.Cancelled("Carl Adler", "Bild.png", "nicht eingesammelt");
    const std::string text = TransferReportText(report);
    const std::string last = 'f' + std::to_string(kReportLinesShown - 1) + ".txt";
    EXPECT_NE(std::string::npos, text.find(last));
    EXPECT_EQ(std::string::npos, text.find('f' + std::to_string(kReportLinesShown) + ".txt"));
    // The renames do not fit at all, and neither does their student.
    EXPECT_EQ(std::string::npos, text.find("Bert Bauer"));
    EXPECT_TRUE(text.ends_with("\r\n\r\n... und " + std::to_string(5 + 300 + 2) + " weitere (siehe Details)")) << text;

    // Every entry is in the details, each under its part and student.
    const std::string details = TransferReportDetails(report);
    for (size_t i = 0; i < failures; ++i)
        EXPECT_NE(std::string::npos, details.find("    f" + std::to_string(i) + ".txt: keine Antwort\r\n"));
    for (size_t i = 0; i < 300; ++i)
        EXPECT_NE(std::string::npos, details.find("    r" + std::to_string(i) + "? → r" + std::to_string(i) + "_"));
    EXPECT_NE(std::string::npos, details.find("Beim Einsammeln umbenannt:\r\nBert Bauer\r\n    r0? → r0_"));
    EXPECT_TRUE(details.ends_with("Nicht gesendet:\r\nAnna Berg\r\n    Notiz_(Berg,Anna).txt: symbolische Verknüpfung\r\n"
                                  "\r\nAbgebrochen:\r\nCarl Adler\r\n    Bild.png: nicht eingesammelt"))
        << details;
    EXPECT_EQ(std::string::npos, details.find("weitere"));
    // A report the box shows whole has no details.
    CTransferReport small;
    small.Failed("Anna Berg", "a.txt", "keine Antwort");
    EXPECT_EQ("", TransferReportDetails(small));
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
    const std::string details = TransferReportDetails(report);
    EXPECT_LT(details.size(), 2 * CTransferReport::kMaxStudentBytes);
    EXPECT_NE(std::string::npos, details.find("    a.txt: keine Antwort"));
    EXPECT_TRUE(details.ends_with("\r\n\r\n... und 1001 weitere (zu viele, nicht einzeln aufgeführt)")) << details.substr(details.size() - 200);
    EXPECT_NE(std::string::npos, TransferReportText(report).find("... und 1001 weitere (zu viele, nicht einzeln aufgeführt)"));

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
    EXPECT_EQ(kPackageFailed, PackageFailedText({}));
    EXPECT_EQ(std::string(kPackageFailed) + "\r\n\r\n/a/x.txt", PackageFailedText({"/a/x.txt"}));
    std::vector<std::string> many;
    for (size_t i = 0; i < kPackageFailedFilesShown + 2; ++i) many.push_back("/a/" + std::to_string(i));
    const std::string text = PackageFailedText(many);
    EXPECT_NE(std::string::npos, text.find("/a/19\r\n"));
    EXPECT_EQ(std::string::npos, text.find("/a/20"));
    EXPECT_TRUE(text.ends_with("\r\n... und 2 weitere (siehe Details)"));
    // The details list them all.
    const std::string details = PackageFailedDetails(many);
    EXPECT_TRUE(details.starts_with("/a/0\r\n"));
    EXPECT_TRUE(details.ends_with("\r\n/a/21"));
    EXPECT_EQ("", PackageFailedDetails({"/a/x.txt"}));
}

}  // namespace
