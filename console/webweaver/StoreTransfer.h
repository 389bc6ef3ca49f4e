#pragma once
// Copying files between a class's folders and an open store session: the
// import of chosen store files into the distribute or return folder, and the
// export of the collected files into a store folder.
//
// The import refuses names the student PCs cannot take as they are: a name
// with a leading "." (a hidden file, ".bashrc"), and a name that differs
// from another one only in upper and lower case ("Case.txt" beside
// "case.txt", chosen together or already in the folder), which the student
// PCs' file system takes as one. The refused files are named in one box at
// the end.
//
// An exported file is sent from the file opened for it, and deleted from the
// collect folder only when the store has answered that it was stored with
// the same size and the folder's name still names that same file, unchanged,
// checked in the same step as the deletion (a collect may rename a newer
// delivery over it at any moment); any other file stays where it is and
// counts as not exported, so no student's work is lost on the way.
//
// Widget-free: failures are told through the message boxes (one box per
// failed file, the others still copied), the store calls go through the
// given runner (the console runs them off the GUI thread, with
// "Abbrechen"). A cancelled call ends the command: the files after it are
// neither imported nor exported.

#include "console/webweaver/BackgroundCall.h"
#include "schooldata/BoxListing.h"
#include "webstore/StoreClient.h"

#include <functional>
#include <string>
#include <vector>

// "Datei '" + name + "' konnte nicht importiert werden." and the export's.
std::string ImportFailedText(const std::string& name);
std::string ExportFailedText(const std::string& name);

// The file's own name: the last part of a local path or a store path.
std::string LastPathPart(const std::string& path);

struct RefusedImport {
    std::string name;    // as it would have been named in the folder
    std::string reason;  // German, one line
};

// Which of names (the target names of one import, in order) are refused,
// existing being the names already in the target folder.
std::vector<RefusedImport> RefusedImportNames(const std::vector<std::string>& names,
                                              const std::vector<std::string>& existing);

struct ImportOutcome {
    int imported = 0;
    int total = 0;
    std::vector<RefusedImport> refused;
    bool cancelled = false;
};

// The end box's text: the cancel and the refused names, each an entry of
// its list; empty when there is nothing to tell.
BoxListing ImportEndListing(const ImportOutcome& outcome);

// Downloads each store file (a path below the session's root) into
// targetFolder under its own name, replacing a file of that name; a failed
// file gets its box and the next one follows; the end box follows when
// names were refused or the import was cancelled.
ImportOutcome ImportStoreFiles(IStoreSession& session, const std::vector<std::string>& files,
                               const std::string& targetFolder, const BackgroundRunner& run = {});

struct ExportSteps {
    BackgroundRunner run;  // empty: the calls run in line
    // Around each file, counting from 1 of count (the console's wait windows).
    std::function<void(int number, int count, const std::string& name)> beforeFile;
    std::function<void()> afterFile;
};

struct ExportCounts {
    int exported = 0;
    int total = 0;
};

// Uploads each local file into storeFolder (below the session's root, ""
// for the root) under its own name, overwriting, and deletes each confirmed
// one that is still the file that was sent.
ExportCounts ExportFilesToStore(IStoreSession& session, const std::vector<std::string>& localFiles,
                                const std::string& storeFolder, const ExportSteps& steps = {});

// The closing box's text: "%d von %d Dateien erfolgreich exportiert.", with
// the count of the others on a second line when not all went.
std::string ExportSummaryText(const ExportCounts& counts);
// The closing box: caption "Info", OK only when all went, else with the
// error icon.
void ShowExportSummary(const ExportCounts& counts);
