/*
 * Carries out the store import and export together with their boxes. ImportStoreFiles makes each
 * target name from the last part of the store path and checks the names with RefusedImportNames
 * against the folder's present names. It then downloads the rest one by one and ends with the
 * ImportEndListing box. ExportFilesToStore sends each local file through ExportOne, which uploads
 * from a held open file and then removes the local file only when it is still the one that was
 * sent. Both loops stop at a Cancelled result; any other failure gets one box and the next file
 * follows.
 */
#include "console/webweaver/StoreTransfer.h"

#include "base/Logger.h"
#include "base/StringFunctions.h"
#include "console/webweaver/WebWeaverTexts.h"
#include "platform/DirectoryTree.h"
#include "platform/HeldFile.h"
#include "schooldata/MessageBoxes.h"
#include "schooldata/TextHelpers.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

namespace {

// The call runs inside the runner; this returns only once it has finished, with the result filled
// through the reference.
StoreResult RunStoreCall(const BackgroundRunner& run, const std::function<StoreResult()>& call) {
    StoreResult result;
    RunThrough(run, [&] { result = call(); });
    return result;
}

// StorePath("", "a.txt") is "a.txt", and StorePath("f", "a.txt") is "f/a.txt".
std::string StorePath(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "/" + name;
}

// When the folder cannot be listed, the chosen names are checked only against each other.
std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<plat::DirectoryEntry> entries;
    std::vector<std::string> names;
    // A folder that cannot be read yet is made by the first download.
    if (!plat::ListDirectory(folder, entries)) return names;
    for (const plat::DirectoryEntry& entry : entries) names.push_back(entry.name);
    return names;
}

// One file: Ok, or why not (a cancel included).
StoreResult ExportOne(IStoreSession& session, const std::string& local, const std::string& target,
                      const BackgroundRunner& run) {
    plat::HeldFile source;
    // errno is read right after the failed open, so the message names that failure.
    if (!source.Open(local)) return {StoreError::Other, std::string("local file not opened: ") + std::strerror(errno)};
    const StoreResult result =
        RunStoreCall(run, [&] { return session.UploadFrom({source.Fd(), source.Size()}, target); });
    if (!result.Ok()) return result;
    // Checked and deleted in one step: a collect may rename a newer delivery
    // over the file at any moment. Not put off to the next start either: by
    // then the name may hold a newer delivery that was never sent.
    const plat::SameFileRemovalResult removal = source.RemoveAt(local);
    if (!removal.keptAs.empty())
        LogError("ExportFilesToStore: the file found under '%s' could not be given back its name and is kept as '%s'",
                 local.c_str(), removal.keptAs.c_str());
    // Both Removed and NotRemoved count as exported, because the store has the file; NotRemoved
    // only logs that the local copy stayed.
    switch (removal.outcome) {
    case plat::SameFileRemoval::Removed: return {};
    case plat::SameFileRemoval::NotRemoved:
        LogError("ExportFilesToStore: '%s' exported but not deleted: %s", local.c_str(),
                 std::strerror(removal.error));
        return {};
    case plat::SameFileRemoval::Missing:
    // Missing and Replaced fall through to a failure, so the file counts as not exported.
    case plat::SameFileRemoval::Replaced: break;
    }
    return {StoreError::Other, "replaced or changed while it was sent; the file there now was not"};
}

}  // namespace

std::string ImportFailedText(const std::string& name) {
    return std::string(kImportFailedBegin) + name + kImportFailedEnd;
}

std::string ExportFailedText(const std::string& name) {
    return std::string(kExportFailedBegin) + name + kExportFailedEnd;
}

// Separators at the end are cut first: "a/b\c/" becomes "a/b\c" and gives "c". A path with no
// separator comes back whole, and "//" gives "".
std::string LastPathPart(const std::string& path) {
    std::string trimmed = path;
    while (!trimmed.empty() && (trimmed.back() == '/' || trimmed.back() == '\\')) trimmed.pop_back();
    const size_t cut = trimmed.find_last_of("/\\");
    return cut == std::string::npos ? trimmed : trimmed.substr(cut + 1);
}

std::vector<RefusedImport> RefusedImportNames(const std::vector<std::string>& names,
                                              const std::vector<std::string>& existing) {
    // Every spelling of each name once case is folded, in the order met.
    std::map<std::string, std::vector<std::string>> spellings;
    // The spellings are kept once each under their upper-cased form. The existing names are noted
    // first, so they are listed first.
    const auto note = [&spellings](const std::string& name) {
        std::vector<std::string>& seen = spellings[StrToUpper(name)];
        if (std::find(seen.begin(), seen.end(), name) == seen.end()) seen.push_back(name);
    };
    for (const std::string& name : existing) note(name);
    for (const std::string& name : names) note(name);

    std::vector<RefusedImport> refused;
    // Take "Case.txt" with "case.txt" already in the folder: the key "CASE.TXT" holds ["case.txt",
    // "Case.txt"], so "Case.txt" is refused and named beside "case.txt". Two equal names are never
    // refused against each other.
    for (const std::string& name : names) {
        // A leading dot is tested before case, and each name gets at most one reason (continue
        // here, break below).
        if (name.starts_with('.')) {
            refused.push_back({name, "'" + name + kImportRefusedDot});
            continue;
        }
        for (const std::string& other : spellings[StrToUpper(name)]) {
            if (other == name) continue;
            refused.push_back({name, "'" + name + kImportRefusedCaseBegin + other + kImportRefusedCaseEnd});
            break;
        }
    }
    return refused;
}

BoxListing ImportEndListing(const ImportOutcome& outcome) {
    BoxListing listing;
    if (outcome.cancelled) {
        std::string text;
        // The cancel line gives how many of all the chosen files came.
        FormatString(text, kImportCancelled, outcome.imported, outcome.total);
        listing.AddText(text);
    }
    if (!outcome.refused.empty()) {
        listing.AddHeading(kImportRefusedHead);
        for (const RefusedImport& refused : outcome.refused) listing.AddEntry(refused.reason);
    }
    return listing;
}

ImportOutcome ImportStoreFiles(IStoreSession& session, const std::vector<std::string>& files,
                               const std::string& targetFolder, const BackgroundRunner& run) {
    ImportOutcome outcome;
    // total counts every chosen file, the refused ones included.
    outcome.total = static_cast<int>(files.size());
    // The names come from the server: each may name one file in the target
    // folder and nothing else.
    std::vector<std::string> targets;
    // targets[i] belongs to files[i]; the refusal check below matches on these target names.
    for (const std::string& file : files) targets.push_back(SafeFileName(LastPathPart(file)));
    outcome.refused = RefusedImportNames(targets, NamesIn(targetFolder));
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string& file = files[i];
        // The match is by target name, so every file that maps to a refused name is skipped.
        const bool refused = std::any_of(outcome.refused.begin(), outcome.refused.end(),
                                         [&](const RefusedImport& r) { return r.name == targets[i]; });
        if (refused) {
            LogWarning("ImportStoreFiles( '%s') refused: the students' PCs cannot take its name", file.c_str());
            continue;
        }
        // A file already under that name is replaced by the download.
        const std::string target = targetFolder + "/" + targets[i];
        const StoreResult result = RunStoreCall(run, [&] { return session.Download(file, target); });
        if (result.Ok()) {
            ++outcome.imported;
            LogInfo("ImportStoreFiles: '%s' -> '%s'", file.c_str(), target.c_str());
            continue;
        }
        LogError("ImportStoreFiles( '%s') failed: %s (%s)", file.c_str(), StoreErrorText(result.error),
                 result.detail.c_str());
        // A cancel ends the loop with no box for this file; the end box reports it.
        if (result.error == StoreError::Cancelled) {
            outcome.cancelled = true;
            break;
        }
        // Any other failure gets its own box, and the loop goes on with the next file.
        FlaggedBox(kErrorCaption, ImportFailedText(LastPathPart(file)), kMbIconError);
    }
    const BoxListing end = ImportEndListing(outcome);
    // The end box appears only when a name was refused or the import was cancelled.
    if (!end.Empty()) ListingBox(kErrorCaption, end, kMbIconError);
    return outcome;
}

ExportCounts ExportFilesToStore(IStoreSession& session, const std::vector<std::string>& localFiles,
                                const std::string& storeFolder, const ExportSteps& steps) {
    ExportCounts counts;
    counts.total = static_cast<int>(localFiles.size());
    int number = 0;
    for (const std::string& local : localFiles) {
        const std::string name = LastPathPart(local);
        // Files are numbered from 1, so the third of five gives beforeFile(3, 5, name).
        if (steps.beforeFile) steps.beforeFile(++number, counts.total, name);
        const StoreResult result = ExportOne(session, local, StorePath(storeFolder, name), steps.run);
        if (result.Ok()) {
            ++counts.exported;
        } else {
            LogError("ExportFilesToStore( '%s') failed: %s (%s); the file stays", local.c_str(),
                     StoreErrorText(result.error), result.detail.c_str());
            // A cancel gets no box; the file stays where it is, as any failed one does.
            if (result.error != StoreError::Cancelled) FlaggedBox(kErrorCaption, ExportFailedText(name), kMbIconError);
        }
        // afterFile runs before the cancel check, so the wait window of a cancelled file is closed
        // as well.
        if (steps.afterFile) steps.afterFile();
        if (result.error == StoreError::Cancelled) break;
    }
    return counts;
}

std::string ExportSummaryText(const ExportCounts& counts) {
    std::string text;
    // When not all went, the third number is the count of files that failed: 3 of 5 gives 2.
    if (counts.exported == counts.total)
        FormatString(text, kExportAllDone, counts.exported, counts.total);
    else
        FormatString(text, kExportSomeFailed, counts.exported, counts.total, counts.total - counts.exported);
    return text;
}

void ShowExportSummary(const ExportCounts& counts) {
    // The error icon is shown whenever at least one file was not exported.
    const unsigned flags = counts.exported == counts.total ? kMbOk : kMbIconError;
    FlaggedBox(kInfoCaption, ExportSummaryText(counts), flags);
}
