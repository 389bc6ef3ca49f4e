/*
 * Gives the folder chooser the folders of a store session. Every request goes through Run and so
 * through the runner. ListFolders keeps the named folders of a listing and sorts them. MakeFolder
 * checks the name, asks whether the folder exists, and creates it only when that request fails.
 */
#include "console/webweaver/StoreFolderSource.h"

#include "base/Logger.h"
#include "base/StringFunctions.h"

#include <algorithm>

StoreResult StoreFolderSource::Run(const std::function<StoreResult()>& request) {
    StoreResult result;
    // This blocks until the runner has finished the request; the result is filled through the
    // captured reference.
    RunThrough(m_run, [&] { result = request(); });
    return result;
}

bool StoreFolderSource::ListFolders(const std::string& folder, std::vector<std::string>& names) {
    names.clear();
    std::vector<StoreEntry> entries;
    const StoreResult result = Run([&] { return m_session.List(folder, entries); });
    if (!result.Ok()) {
        LogError("StoreFolderSource: '%s' not listed: %s (%s)", folder.c_str(), StoreErrorText(result.error),
                 result.detail.c_str());
        return false;
    }
    for (const StoreEntry& entry : entries) {
        if (entry.kind == StoreEntryKind::Folder && !entry.name.empty()) names.push_back(entry.name);
    }
    // Names are ordered without case, and byte order breaks ties, so "ABC" comes before "abc"
    // because 'A' is less than 'a'.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const int order = StrCompareNoCase(a, b);
        return order != 0 ? order < 0 : a < b;
    });
    return true;
}

FolderCreation StoreFolderSource::MakeFolder(const std::string& folder, const std::string& name) {
    if (!IsValidFolderName(name)) return FolderCreation::Failed;
    const std::string path = JoinFolder(folder, {name});
    // Any failure of FolderExists, not only a missing folder, leads on to the attempt to create
    // it.
    if (Run([&] { return m_session.FolderExists(path); }).Ok()) return FolderCreation::Exists;
    const StoreResult made = Run([&] { return m_session.MakeFolder(path); });
    if (made.Ok()) return FolderCreation::Made;
    LogError("StoreFolderSource: '%s' not made: %s (%s)", path.c_str(), StoreErrorText(made.error),
             made.detail.c_str());
    return FolderCreation::Failed;
}
