#pragma once
// The numbers and fixed texts of file transfers with the student PCs.

#include <cstddef>
#include <cstdint>

// One block of file data, either way; a distribution's first block is
// smaller, so that starting many students at once stays quick.
inline constexpr int32_t kTransferBlockSize = 32768;
inline constexpr int32_t kFirstBlockSize = 1024;
// What a received block is decoded into; a larger body is refused.
inline constexpr int kBlockDecodeBuffer = 65536;
// A collected file may not grow past this: a student cannot fill the
// teacher's disk through one file.
inline constexpr int64_t kMaxCollectFileSize = int64_t{4} * 1024 * 1024 * 1024;
// Collection blocks between two change notices.
inline constexpr int32_t kCollectNoticeBlocks = 10;

// The exchange folder on the student PC ("{HOME}" is the student's to
// resolve) and the mask of the listing that starts a collection.
inline constexpr const char* kRemoteExchangeDir = "{HOME}\\KEM-Dateiaustausch\\";
inline constexpr const char* kCollectMask = "{HOME}\\*.*";

// The distribution package in the temporary folder.
inline constexpr const char* kPackagePrefix = "Austeilen";
inline constexpr const char* kPackageFileName = "KemPackTmp.zip";

// The lines of the distribution list.
inline constexpr const char* kFileLinePrefix = "Datei: ";
inline constexpr const char* kFolderLinePrefix = "Verz.: ";

// The only entry type of a listing that is collected, and the student
// program's own file that never is.
inline constexpr const char* kListTypeFile = "FILE";
inline constexpr const char* kClientIniUpper = "CLIENT.INI";

// A student's transfer that has made no progress for this long (no block
// asked for or delivered, no listing sent) has failed: a student PC that
// stopped answering would otherwise hold the transfer open for ever.
inline constexpr int64_t kTransferStallMs = 60000;

// A file name or reason in a transfer's report is cut to this many bytes.
inline constexpr size_t kReportTextMax = 512;
// A student's error text is kept to this many bytes, the same in the box's
// details, the log line and the end's report, and marked as cut where it
// is longer; the box itself shows so many of its lines, whichever kind of
// line break parts them.
inline constexpr size_t kStudentErrorMaxBytes = 1024;
inline constexpr size_t kStudentErrorBoxLines = 12;
// A reason in the report leaves room for a student's whole error text,
// its lines joined by a visible separator (a break of two bytes, of three).
inline constexpr size_t kReportReasonMax = 64 + kStudentErrorMaxBytes * 3 / 2;
// Why a file did not arrive, as the teacher reads it in the box at the end.
inline constexpr const char* kFailNoAnswer = "keine Antwort";
inline constexpr const char* kFailConnectionLost = "Verbindung verloren";
inline constexpr const char* kFailStudentMessage = "Meldung des Schülers: ";
inline constexpr const char* kFailNotReadable = "nicht lesbar";
inline constexpr const char* kFailNotWritable = "nicht speicherbar";
inline constexpr const char* kFailBadPosition = "ungültige Position";
inline constexpr const char* kFailBadBlock = "ungültiger Block";
inline constexpr const char* kFailTooLarge = "zu groß";
// A return sends no link: a link put into the return folder (by anyone who
// may write there) would send the file it leads to.
inline constexpr const char* kFailIsLink = "symbolische Verknüpfung";
// Why a file of the return folder was not sent and stays there.
inline constexpr const char* kReturnNotLoggedOn = "nicht angemeldet";
inline constexpr const char* kReturnNotSelected = "nicht ausgewählt";
inline constexpr const char* kReturnNoStudent = "keinem Schüler zugeordnet";
// What a cancel left undone, per file: a distributed or returned file the
// student had not begun, one he got only part of, one sent whole but not
// yet confirmed (his copy may still be short), and a file not collected.
inline constexpr const char* kCancelNotSent = "nicht gesendet";
inline constexpr const char* kCancelIncomplete = "beim Schüler unvollständig";
inline constexpr const char* kCancelUnconfirmed = "gesendet, nicht bestätigt";
inline constexpr const char* kCancelNotCollected = "nicht eingesammelt";
// The line of the student's own error box that names the file.
inline constexpr const char* kStudentErrorFileLine = "\r\nDatei: ";
