#pragma once
// The text of the box that ends a transfer which did not go as planned:
// per student (by name) the files that failed and why, then the collected
// files that were stored under another name (listed -> stored), then the
// files of a return that were not sent. Lines of "\r\n", shown as plain
// text; at most kReportLinesShown file lines, the rest counted.

#include <string>
#include <vector>

class CTransferReport;

// "" for an empty report.
std::string TransferReportText(const CTransferReport& report);

// The distribution's "could not be prepared" message with the files that
// could not be read, one a line, at most kPackageFailedFilesShown.
std::string PackageFailedText(const std::vector<std::string>& unreadable);
