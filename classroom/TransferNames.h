#pragma once
// The names of transferred files: the owner tag of collected and returned
// files, the target names on both sides, the lines of the distribution list,
// and the cleaning of every name that a student PC sends before it comes
// near the teacher's disk.

#include <cstddef>
#include <string>

// No limit on a name's length.
inline constexpr size_t kNoNameLimit = static_cast<size_t>(-1);

// The path's lower-cased text contains ".zip", ".gz", ".gzip", ".rar",
// ".arj", ".jpg", ".jpeg" or ".cab" anywhere: sent as it is, never packed.
bool IsCompressedFile(const std::string& path);

// One part of an owner text (a surname, a first name, a computer name) with
// the owner tag's separators "(", "," and ")" made "_": a student who calls
// himself "Smith,Bob" must not get the tag of Bob Smith.
std::string CleanOwnerPart(const std::string& part);
// "_(" + owner without double quotes + ")", as one safe file-name part.
std::string MakeOwnerTag(const std::string& owner);
// The file name with the owner tag before its extension (the text from its
// last "."): Aufsatz.doc of "Meyer,Anna" -> Aufsatz_(Meyer,Anna).doc. A name
// longer than limit bytes is cut, the name before the tag first, then an
// extension that leaves no room for the tag; the tag only when it alone is
// that long.
std::string MakeCollectTargetName(const std::string& fileName, const std::string& owner,
                                  size_t limit = kNoNameLimit);
// The name cut to limit bytes on a character boundary, keeping its extension
// (one of up to 32 bytes that leaves room for a name).
std::string FitFileName(const std::string& name, size_t limit);
// "stem(n).ext" of the name, cut like FitFileName to stay within limit.
std::string NumberedFileName(const std::string& name, int n, size_t limit);
// The returned file's name: the owner tag found (case ignored) in path and
// cut out, then the file name of the rest; "" when the tag is not there.
std::string GetReturnFileName(const std::string& owner, const std::string& path);

// A name that a student PC reported, as one file name inside a folder of
// ours: its last component after "\" or "/", cleaned with SafeFileName. ""
// when nothing usable is left (an empty name, "." or "..").
std::string StudentFileName(const std::string& wireName);
// The folder part of a path sent to a student, up to and with its last "\"
// or "/"; "" when it has none.
std::string WireFolder(const std::string& wirePath);
// The file part of a path sent to or listed by a student, after its last
// "\" or "/".
std::string WireFileName(const std::string& wirePath);
// The file part of a local path, after its last "/".
std::string LocalFileName(const std::string& path);

// The lines of the distribution list.
bool IsFileLine(const std::string& line);
bool IsFolderLine(const std::string& line);
// The prefix, when present, removed and the rest trimmed.
std::string StripListPrefix(const std::string& line);
