#pragma once
// The text of the box that ends a transfer which did not go as planned:
// per student (by name) the files that failed and why, then the collected
// files that were stored under another name (listed -> stored), then the
// files of a return that were not sent, then what a cancel left undone.
// Each a listing (schooldata/BoxListing.h): a part's title a heading, a
// student's name a group, a file an entry, so that a box with too little
// room names every student, shows whole entries of each and counts truly
// what it leaves out, and holds the whole list in its details, whatever
// the log keeps.

#include "schooldata/BoxListing.h"

#include <string>
#include <vector>

class CTransferReport;

// Empty for an empty report.
BoxListing TransferReportListing(const CTransferReport& report);

// The distribution's "could not be prepared" message with the files that
// could not be read, one an entry.
BoxListing PackageFailedListing(const std::vector<std::string>& unreadable);
