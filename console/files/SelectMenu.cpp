/*
 * Builds the selection menu as a tree of SelectMenuItem values by walking folders. Build resets
 * the counters and the path set, then AddFolderToMenu recurses. AddSubFolders adds sub-menus for
 * directories and links to directories, then AddFilesToMenu adds regular files and links to files.
 * m_menuDepth, m_itemsTotal and m_onPath are shared across the whole recursion, and RoomFor
 * applies the caps per menu and overall.
 */
#include "console/files/SelectMenu.h"

#include "base/FileFunctions.h"
#include "base/Logger.h"
#include "base/Paths.h"
#include "base/StringFunctions.h"
#include "console/files/LinkResolver.h"
#include "platform/DirectoryTree.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <optional>

namespace {

// An empty name counts as hidden.
bool IsHidden(const std::string& name) { return name.empty() || name[0] == '.'; }

// The entries in the order of a Windows folder listing: by name without
// regard to case, then exactly, so that the order never depends on the disk.
std::vector<plat::DirectoryEntry> SortedEntries(const std::string& folder, bool& readable) {
    std::vector<plat::DirectoryEntry> entries;
    readable = plat::ListDirectory(folder, entries);
    std::vector<std::pair<std::string, plat::DirectoryEntry>> keyed;
    keyed.reserve(entries.size());
    // The key is the upper-cased name, with ties broken by the exact name: "b.txt", "A.txt",
    // "a.txt" sort as "A.txt", "a.txt", "b.txt".
    for (plat::DirectoryEntry& entry : entries) keyed.emplace_back(StrToUpper(entry.name), std::move(entry));
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return a.second.name < b.second.name;
    });
    entries.clear();
    for (auto& [key, entry] : keyed) entries.push_back(std::move(entry));
    return entries;
}

SelectMenuItem FileItem(const std::string& caption, const std::string& hint) {
    return {SelectItemKind::File, caption, hint, {}};
}

}  // namespace

std::vector<SelectMenuItem> SelectMenuBuilder::Build(const std::string& distributeFolder,
                                                     const std::string& sharedFolder) {
    // m_menuDepth is not reset here; it returns to 0 because each walk raises and lowers it in
    // pairs.
    m_menuFileCount = 0;
    m_itemsTotal = 0;
    m_onPath.clear();
    std::vector<SelectMenuItem> menu = {{SelectItemKind::ChooseFiles, kChooseFilesCaption, "", {}},
                                        {SelectItemKind::ChooseFolder, kChooseFolderCaption, "", {}},
                                        {SelectItemKind::Separator, "-", "", {}}};
    if (!sharedFolder.empty()) {
        SelectMenuItem shared{SelectItemKind::SubMenu, kSharedFilesCaption, "", {}};
        if (m_options.useSubDirs)
            AddFolderToMenu(shared.items, sharedFolder);
        else
            AddFilesToMenu(shared.items, sharedFolder, false, kAllFilesMask);
        // The shared sub-menu is kept only when some AddFilesToMenu call in its walk ended with a
        // non-empty menu.
        if (m_menuFileCount > 0) menu.push_back(std::move(shared));
    }
    if (!distributeFolder.empty()) {
        std::vector<SelectMenuItem> files;
        if (m_options.useSubDirs)
            AddFolderToMenu(files, distributeFolder);
        else
            AddFilesToMenu(files, distributeFolder, false, kAllFilesMask);
        // The distribute folder's entries go straight into the top menu, not into a sub-menu.
        for (SelectMenuItem& item : files) menu.push_back(std::move(item));
    }
    return menu;
}

bool SelectMenuBuilder::RoomFor(const std::vector<SelectMenuItem>& menu, const std::string& folder) {
    // The per-menu cap counts this menu's current entries; "Alle" is inserted later, outside this
    // check.
    if (static_cast<int>(menu.size()) >= m_options.maxItemsPerMenu) {
        LogWarning("BuildSelectMenu: <%s> holds more than %d entries; the rest is left out", folder.c_str(),
                   m_options.maxItemsPerMenu);
        return false;
    }
    // m_itemsTotal counts every file item, sub-menu and "Alle" added since Build began.
    if (m_itemsTotal >= m_options.maxItemsTotal) {
        LogWarning("BuildSelectMenu: the menu holds %d entries; <%s> and what follows are left out",
                   m_options.maxItemsTotal, folder.c_str());
        return false;
    }
    return true;
}

bool SelectMenuBuilder::FollowLink(const std::string& folder, const std::string& name, bool isSymlink,
                                   bool wantFolder, std::string& target) const {
    if (!m_options.followLinks) return false;
    const std::string path = AddBackslash(folder) + name;
    std::optional<std::string> resolved = isSymlink ? ResolveSymbolicLink(path) : ReadDesktopLink(path);
    if (!resolved) return false;
    const plat::FileKind kind = plat::KindOf(*resolved);
    // The target's kind must match: a link to a file is skipped where a folder is wanted, and the
    // other way round.
    if (kind != (wantFolder ? plat::FileKind::Directory : plat::FileKind::Regular)) return false;
    target = *resolved;
    return true;
}

bool SelectMenuBuilder::AddFilesToMenu(std::vector<SelectMenuItem>& menu, const std::string& folder, bool withAll,
                                       const std::string& mask) {
    bool readable = false;
    const std::vector<plat::DirectoryEntry> entries = SortedEntries(folder, readable);
    // An unreadable folder adds nothing and leaves m_menuFileCount unchanged.
    if (!readable) return true;
    for (const plat::DirectoryEntry& entry : entries) {
        // The mask is tested on the link file's own name, before it is resolved.
        if (IsHidden(entry.name) || !MatchesFileMask(entry.name, mask)) continue;
        std::string target;
        std::optional<SelectMenuItem> item;
        if (IsLinkFileName(entry.name)) {
            // A link file that is itself a symbolic link is skipped; otherwise its caption loses
            // the extension and its hint is the target.
            if (!entry.isLink && FollowLink(folder, entry.name, false, false, target))
                item = FileItem(LinkCaption(entry.name), target);
        } else if (entry.isLink) {
            if (FollowLink(folder, entry.name, true, false, target)) item = FileItem(entry.name, target);
        } else if (entry.kind == plat::FileKind::Regular) {
            item = FileItem(entry.name, AddBackslash(folder) + entry.name);
        }
        if (!item) continue;
        // The first entry that does not fit ends the folder, so later entries are not even
        // resolved.
        if (!RoomFor(menu, folder)) break;
        menu.push_back(std::move(*item));
        ++m_itemsTotal;
    }
    // menu.size() includes any sub-menus that AddSubFolders put into the same menu first.
    m_menuFileCount += static_cast<int>(menu.size());
    // "Alle" needs at least two entries, so two files give three entries with "Alle" first, its
    // hint being the folder plus "*.*".
    if (withAll && menu.size() > 1) {
        menu.insert(menu.begin(), FileItem(kAllFilesCaption, AddBackslash(folder) + kAllFilesMask));
        ++m_itemsTotal;
    }
    return true;
}

bool SelectMenuBuilder::AddFolderToMenu(std::vector<SelectMenuItem>& menu, const std::string& folder) {
    // A folder that is too deep leaves its sub-menu empty, yet still returns true.
    if (m_menuDepth >= m_options.maxDepth) {
        LogWarning("BuildSelectMenu: <%s> lies deeper than %d folders and is left out", folder.c_str(),
                   m_options.maxDepth);
        return true;
    }
    Identity identity;
    const bool known = plat::DirectoryIdentity(folder, identity.first, identity.second);
    // A failed insert means the folder is already on the way down: a loop. A folder without a
    // known identity gets no loop check.
    if (known && !m_onPath.insert(identity).second) {
        LogWarning("BuildSelectMenu: <%s> leads back into itself and is left out", folder.c_str());
        return true;
    }
    // The depth is raised only around the sub-folders, so the top folder's files get no "Alle"
    // (depth 0), while those in sub-menus do.
    ++m_menuDepth;
    AddSubFolders(menu, folder);
    --m_menuDepth;
    AddFilesToMenu(menu, folder, m_menuDepth > 0, kAllFilesMask);
    // Only ancestors count as a loop; removing the folder lets sibling branches reach it again.
    if (known) m_onPath.erase(identity);
    return true;
}

void SelectMenuBuilder::AddSubFolders(std::vector<SelectMenuItem>& menu, const std::string& folder) {
    bool readable = false;
    const std::vector<plat::DirectoryEntry> entries = SortedEntries(folder, readable);
    for (const plat::DirectoryEntry& entry : entries) {
        if (IsHidden(entry.name)) continue;
        std::string path;
        std::string caption = entry.name;
        if (IsLinkFileName(entry.name)) {
            if (entry.isLink || !FollowLink(folder, entry.name, false, true, path)) continue;
            caption = LinkCaption(entry.name);
        } else if (entry.isLink) {
            if (!FollowLink(folder, entry.name, true, true, path)) continue;
        } else if (entry.kind == plat::FileKind::Directory) {
            path = AddBackslash(folder) + entry.name;
        } else {
            continue;
        }
        // A link back into the folders being walked adds no sub-menu at all.
        Identity identity;
        // Checking before the sub-menu exists means a loop adds no empty entry at all.
        if (plat::DirectoryIdentity(path, identity.first, identity.second) && m_onPath.count(identity)) {
            LogWarning("BuildSelectMenu: <%s> leads back to <%s> and is left out",
                       (AddBackslash(folder) + entry.name).c_str(), path.c_str());
            continue;
        }
        // The sub-menu is counted before its contents and pushed only after its walk fills
        // sub.items.
        if (!RoomFor(menu, folder)) break;
        ++m_itemsTotal;
        SelectMenuItem sub{SelectItemKind::SubMenu, caption, "", {}};
        AddFolderToMenu(sub.items, path);
        menu.push_back(std::move(sub));
    }
}
