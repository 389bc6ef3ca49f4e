#include "console/files/TransferReportText.h"

#include "base/StringFunctions.h"
#include "classroom/TransferReport.h"
#include "console/files/FilesTabTexts.h"

#include <algorithm>

namespace {

// The lines of the report: each part under its heading, apart from the
// part before by a blank line, each student's files under his name.
class Lines {
public:
    void Heading(const std::string& text) {
        m_student.clear();
        if (!m_listing.Empty()) m_listing.AddText("");
        m_listing.AddHeading(text);
    }
    // A student's name, once before his files; none for files of no one.
    void Student(const std::string& name) {
        if (name.empty() || name == m_student) return;
        m_student = name;
        m_listing.AddGroup(name);
    }
    void File(const std::string& text) { m_listing.AddEntry(kReportIndent + text); }
    BoxListing Listing(size_t dropped) {
        if (dropped != 0) {
            std::string line;
            FormatString(line, kReportDropped, static_cast<unsigned>(dropped));
            m_listing.AddText("");
            m_listing.AddText(line);
        }
        return m_listing;
    }

private:
    BoxListing m_listing;
    std::string m_student;
};

// Entries of one kind, each student's together, the students by name (the
// order in which they failed says nothing; files of no one first), each
// one's files in the order they came.
template <typename Entry>
std::vector<Entry> ByStudent(std::vector<Entry> entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const std::string upperA = StrToUpper(a.student);
        const std::string upperB = StrToUpper(b.student);
        return upperA != upperB ? upperA < upperB : a.student < b.student;
    });
    return entries;
}

// A part of file lines, "file: reason", under each student's name.
template <typename Entry>
void Part(Lines& lines, const char* heading, const std::vector<Entry>& entries) {
    if (entries.empty()) return;
    lines.Heading(heading);
    for (const Entry& entry : ByStudent(entries)) {
        lines.Student(entry.student);
        lines.File((entry.file.empty() ? std::string(kReportNoListing) : entry.file) + ": " + entry.reason);
    }
}

}  // namespace

BoxListing TransferReportListing(const CTransferReport& report) {
    if (report.Empty()) return {};
    Lines lines;
    Part(lines, kReportFailedTitle, report.Failures());
    const std::vector<TTransferRename> renames = ByStudent(report.Renames());
    if (!renames.empty()) {
        lines.Heading(kReportRenamedTitle);
        for (const TTransferRename& rename : renames) {
            lines.Student(rename.student);
            lines.File(rename.listed + kReportRenameArrow + rename.stored);
        }
    }
    Part(lines, kReportRefusedTitle, report.Refusals());
    Part(lines, kReportCancelledTitle, report.Cancels());
    return lines.Listing(report.Dropped());
}

BoxListing PackageFailedListing(const std::vector<std::string>& unreadable) {
    BoxListing listing;
    listing.AddText(kPackageFailed);
    if (unreadable.empty()) return listing;
    listing.AddText("");
    for (const std::string& file : unreadable) listing.AddEntry(file);
    return listing;
}
