#pragma once
// The numbers and fixed texts of file transfers with the student PCs.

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
