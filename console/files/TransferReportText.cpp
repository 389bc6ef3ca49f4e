#include "console/files/TransferReportText.h"

#include "base/StringFunctions.h"
#include "classroom/TransferReport.h"
#include "console/files/FilesTabTexts.h"

#include <algorithm>

namespace {

constexpr const char* kLineBreak = "\r\n";

// Collects the box's lines and counts those beyond the bound.
class Lines {
public:
    // A heading of a part: a blank line before it, unless it is the first;
    // none for a part of which no line fits.
    void Heading(const std::string& text) {
        m_student.clear();
        if (m_shown >= kReportLinesShown) return;
        if (!m_text.empty()) m_text += kLineBreak;
        Add(text);
    }
    // A student's name, once before his files.
    void Student(const std::string& name) {
        if (m_shown >= kReportLinesShown || name == m_student) return;
        m_student = name;
        Add(name);
    }
    void File(const std::string& text) {
        if (m_shown >= kReportLinesShown) {
            ++m_more;
            return;
        }
        ++m_shown;
        Add(kReportIndent + text);
    }
    std::string Text(size_t dropped) {
        const size_t more = m_more + dropped;
        if (more != 0) {
            std::string line;
            FormatString(line, kReportMore, static_cast<unsigned>(more));
            m_text += kLineBreak;
            Add(line);
        }
        return m_text;
    }

private:
    void Add(const std::string& line) {
        if (!m_text.empty()) m_text += kLineBreak;
        m_text += line;
    }

    std::string m_text;
    std::string m_student;
    size_t m_shown = 0;
    size_t m_more = 0;
};

// Entries of one kind, each student's together, the students by name (the
// order in which they failed says nothing), each one's files in the order
// they failed.
template <typename Entry>
std::vector<Entry> ByStudent(std::vector<Entry> entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const std::string upperA = StrToUpper(a.student);
        const std::string upperB = StrToUpper(b.student);
        return upperA != upperB ? upperA < upperB : a.student < b.student;
    });
    return entries;
}

}  // namespace

std::string TransferReportText(const CTransferReport& report) {
    if (report.Empty()) return {};
    Lines lines;
    const std::vector<TTransferFailure> failures = ByStudent(report.Failures());
    if (!failures.empty()) {
        lines.Heading(kReportFailedTitle);
        for (const TTransferFailure& failure : failures) {
            lines.Student(failure.student);
            lines.File((failure.file.empty() ? std::string(kReportNoListing) : failure.file) + ": " + failure.reason);
        }
    }
    const std::vector<TTransferRename> renames = ByStudent(report.Renames());
    if (!renames.empty()) {
        lines.Heading(kReportRenamedTitle);
        for (const TTransferRename& rename : renames) {
            lines.Student(rename.student);
            lines.File(rename.listed + kReportRenameArrow + rename.stored);
        }
    }
    const std::vector<TTransferRefusal> refusals = report.Refusals();
    if (!refusals.empty()) {
        lines.Heading(kReportRefusedTitle);
        for (const TTransferRefusal& refusal : refusals) lines.File(refusal.file + ": " + refusal.reason);
    }
    return lines.Text(report.Dropped());
}

std::string PackageFailedText(const std::vector<std::string>& unreadable) {
    std::string text = kPackageFailed;
    if (unreadable.empty()) return text;
    text += kLineBreak;
    const size_t shown = std::min(unreadable.size(), kPackageFailedFilesShown);
    for (size_t i = 0; i < shown; ++i) {
        text += kLineBreak;
        text += unreadable[i];
    }
    if (unreadable.size() > shown) {
        std::string line;
        FormatString(line, kReportMore, static_cast<unsigned>(unreadable.size() - shown));
        text += kLineBreak;
        text += line;
    }
    return text;
}
