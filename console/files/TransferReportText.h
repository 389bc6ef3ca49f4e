#pragma once
// The text of the box that ends a transfer which did not go as planned:
// per student (by name) the files that failed and why, then the collected
// files that were stored under another name (listed -> stored), then the
// files of a return that were not sent, then what a cancel left undone.
// Lines of "\r\n", shown as plain text. The box's text shows at most
// kReportLinesShown file lines and counts the rest; its details then hold
// the whole list, so every entry can be found from the box itself, whatever
// the log keeps.

#include <string>
#include <vector>

class CTransferReport;

// "" for an empty report.
std::string TransferReportText(const CTransferReport& report);
// The whole list for the box's details; "" when the text shows all of it.
std::string TransferReportDetails(const CTransferReport& report);

// The distribution's "could not be prepared" message with the files that
// could not be read, one a line, at most kPackageFailedFilesShown; the
// details hold them all ("" when the message does).
std::string PackageFailedText(const std::vector<std::string>& unreadable);
std::string PackageFailedDetails(const std::vector<std::string>& unreadable);
