/*
 * Lists and creates folders on the local disk for the folder chooser, and splits and rejoins
 * source paths. FolderParts turns a path into its folder names below the root, resolving "." and
 * ".." as text. JoinFolder puts names back under the root with "/" separators. Together they let a
 * tree item's path be rebuilt from its parent's parts plus one name.
 */
#include "console/files/FolderSource.h"

#include "base/Paths.h"
#include "base/StringFunctions.h"
#include "platform/DirectoryTree.h"
#include "platform/FileSystem.h"

#include <algorithm>

bool LocalFolderSource::ListFolders(const std::string& folder, std::vector<std::string>& names) {
    names.clear();
    std::vector<plat::DirectoryEntry> entries;
    // An unreadable folder gives false with names already cleared.
    if (!plat::ListDirectory(folder, entries)) return false;
    for (const plat::DirectoryEntry& entry : entries) {
        if (entry.kind == plat::FileKind::Directory && !entry.name.empty() && entry.name[0] != '.')
            names.push_back(entry.name);
    }
    // Names are compared without regard to case, and ties are broken by exact byte order so the
    // result is stable: "Bar", "apple", "Apple" sort as "Apple", "apple", "Bar".
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const int order = StrCompareNoCase(a, b);
        return order != 0 ? order < 0 : a < b;
    });
    return true;
}

FolderCreation LocalFolderSource::MakeFolder(const std::string& folder, const std::string& name) {
    if (!IsValidFolderName(name)) return FolderCreation::Failed;
    const std::string path = AddBackslash(folder) + name;
    // An existing directory reports Exists without calling MakeDirectory; anything else of that
    // name is left to MakeDirectory to refuse.
    if (plat::KindOf(path) == plat::FileKind::Directory) return FolderCreation::Exists;
    return plat::MakeDirectory(path) ? FolderCreation::Made : FolderCreation::Failed;
}

std::vector<std::string> FolderParts(const std::string& root, const std::string& folder) {
    std::string rest = folder;
    // A root of "/" is not stripped; its leading slash is then just a separator.
    if (!root.empty() && root != "/" && rest.compare(0, root.size(), root) == 0) rest = rest.substr(root.size());
    std::vector<std::string> parts;
    std::string part;
    // The loop runs one step past the end with a virtual "/" so that the last name is flushed:
    // "/home/a/../b" gives home, b.
    for (size_t i = 0; i <= rest.size(); ++i) {
        const char c = i < rest.size() ? rest[i] : '/';
        if (c != '/' && c != '\\') {
            part += c;
            continue;
        }
        // At the top, ".." is dropped, so the parts never climb above the root.
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        part.clear();
    }
    return parts;
}

std::string JoinFolder(const std::string& root, const std::vector<std::string>& parts) {
    std::string path = root;
    for (const std::string& part : parts) {
        // A root of "" gives "a/b" and a root of "/" gives "/a/b"; no doubled slash after "/".
        if (!path.empty() && path.back() != '/') path += '/';
        path += part;
    }
    return path;
}

bool IsValidFolderName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}
