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

TEST(TransferReportTextTest, ALongReportShowsItsFirstLinesAndCountsTheRest) {
    CTransferReport report;
    const size_t failures = kReportLinesShown + 5;
    for (size_t i = 0; i < failures; ++i) report.Failed("Anna Berg", "f" + std::to_string(i) + ".txt", "keine Antwort");
    for (size_t i = 0; i < CTransferReport::kMaxEntries + 3; ++i)
        report.Renamed("Bert Bauer", "r" + std::to_string(i) + "?", "r" + std::to_string(i) + "_");
    const std::string text = TransferReportText(report);
    EXPECT_NE(std::string::npos, text.find("f39.txt"));
    EXPECT_EQ(std::string::npos, text.find("f40.txt"));
    // The renames do not fit at all, and neither does their student; what
    // the report itself could not keep counts too.
    EXPECT_EQ(std::string::npos, text.find("Bert Bauer"));
    const size_t more = 5 + CTransferReport::kMaxEntries + 3;
    EXPECT_TRUE(text.ends_with("\r\n\r\n... und " + std::to_string(more) + " weitere (siehe Protokoll)")) << text;
}

TEST(TransferReportTextTest, UnreadableFilesFollowThePackagesMessage) {
    EXPECT_EQ(kPackageFailed, PackageFailedText({}));
    EXPECT_EQ(std::string(kPackageFailed) + "\r\n\r\n/a/x.txt", PackageFailedText({"/a/x.txt"}));
    std::vector<std::string> many;
    for (size_t i = 0; i < kPackageFailedFilesShown + 2; ++i) many.push_back("/a/" + std::to_string(i));
    const std::string text = PackageFailedText(many);
    EXPECT_NE(std::string::npos, text.find("/a/19\r\n"));
    EXPECT_EQ(std::string::npos, text.find("/a/20"));
    EXPECT_TRUE(text.ends_with("\r\n... und 2 weitere (siehe Protokoll)"));
}

}  // namespace
