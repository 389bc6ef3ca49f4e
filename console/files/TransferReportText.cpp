#include "console/files/TransferReportText.h"

#include "base/StringFunctions.h"
#include "classroom/TransferReport.h"
#include "console/files/FilesTabTexts.h"

#include <algorithm>
#include <limits>

namespace {

constexpr const char* kLineBreak = "\r\n";
constexpr size_t kNoLimit = std::numeric_limits<size_t>::max();

std::string Counted(const char* format, size_t count) {
    std::string line;
    FormatString(line, format, static_cast<unsigned>(count));
    return line;
}

// Collects the lines of at most limit files and counts those beyond.
class Lines {
public:
    explicit Lines(size_t limit) : m_limit(limit) {}

    // A heading of a part: a blank line before it, unless it is the first;
    // none for a part of which no line fits.
    void Heading(const std::string& text) {
        m_student.clear();
        if (m_shown >= m_limit) return;
        if (!m_text.empty()) m_text += kLineBreak;
        Add(text);
    }
    // A student's name, once before his files; none for files of no one.
    void Student(const std::string& name) {
        if (m_shown >= m_limit || name == m_student) return;
        m_student = name;
        Add(name);
    }
    void File(const std::string& text) {
        if (m_shown >= m_limit) {
            ++m_more;
            return;
        }
        ++m_shown;
        Add(kReportIndent + text);
    }
    bool Cut() const { return m_more != 0; }
    std::string Text(size_t dropped) {
        if (m_more != 0 || dropped != 0) m_text += kLineBreak;
        if (m_more != 0) Add(Counted(kReportMore, m_more));
        if (dropped != 0) Add(Counted(kReportDropped, dropped));
        return m_text;
    }

private:
    void Add(const std::string& line) {
        if (!m_text.empty()) m_text += kLineBreak;
        m_text += line;
    }

    const size_t m_limit;
    std::string m_text;
    std::string m_student;
    size_t m_shown = 0;
    size_t m_more = 0;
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

std::string Build(const CTransferReport& report, size_t limit, bool& cut) {
    Lines lines(limit);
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
    cut = lines.Cut();
    return lines.Text(report.Dropped());
}

std::string FileList(const std::vector<std::string>& files, size_t limit) {
    std::string text;
    const size_t shown = std::min(files.size(), limit);
    for (size_t i = 0; i < shown; ++i) {
        if (i != 0) text += kLineBreak;
        text += files[i];
    }
    if (files.size() > shown) {
        text += kLineBreak;
        text += Counted(kReportMore, files.size() - shown);
    }
    return text;
}

}  // namespace

std::string TransferReportText(const CTransferReport& report) {
    if (report.Empty()) return {};
    bool cut = false;
    return Build(report, kReportLinesShown, cut);
}

std::string TransferReportDetails(const CTransferReport& report) {
    if (report.Empty()) return {};
    bool cut = false;
    Build(report, kReportLinesShown, cut);
    return cut ? Build(report, kNoLimit, cut) : std::string();
}

std::string PackageFailedText(const std::vector<std::string>& unreadable) {
    std::string text = kPackageFailed;
    if (unreadable.empty()) return text;
    return text + kLineBreak + kLineBreak + FileList(unreadable, kPackageFailedFilesShown);
}

std::string PackageFailedDetails(const std::vector<std::string>& unreadable) {
    if (unreadable.size() <= kPackageFailedFilesShown) return {};
    return FileList(unreadable, kNoLimit);
}
