#pragma once
// The "&Auswählen" menu of the files tab as plain data, and the builder that
// fills it from the class's distribute folders: the two dialog items, the
// shared files ("Gemeinsame Dateien") and the distribute folder's files,
// with its sub-folders as sub-menus when the teacher works with sub-folders.
// The window turns the items into menu entries; a click on a file item adds
// its hint as a "Datei: " line.
//
// The walk reads folders that other users may fill: hidden entries are
// skipped, links are followed only when the teacher allows it, a folder met
// that leads back into the folders being walked is left out (so link loops
// end), and depth and item counts are capped, so that no folder can
// make the menu endless or slow. A cut is logged.

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

enum class SelectItemKind {
    ChooseFiles,   // "Datei(en) wählen...": the file dialog
    ChooseFolder,  // "Verzeichnis wählen...": the folder dialog
    Separator,
    File,          // adds "Datei: " + hint
    SubMenu,       // its items below it; no command of its own
};

struct SelectMenuItem {
    SelectItemKind kind = SelectItemKind::File;
    std::string caption;
    std::string hint;  // File: the path it adds; "Alle": folder + "/*.*"
    std::vector<SelectMenuItem> items;
    bool operator==(const SelectMenuItem&) const = default;
};

inline constexpr const char* kChooseFilesCaption = "Datei(en) wählen...";
inline constexpr const char* kChooseFolderCaption = "Verzeichnis wählen...";
inline constexpr const char* kSharedFilesCaption = "Gemeinsame Dateien";
inline constexpr const char* kAllFilesCaption = "Alle";
inline constexpr const char* kAllFilesMask = "*.*";

struct SelectMenuOptions {
    bool useSubDirs = false;   // local setting UseFilesSubDirs
    bool followLinks = false;  // local setting FollowLinks
    // Sub-menus below the top; deeper folders are left out.
    int maxDepth = 16;
    // Entries of one menu; the rest of a folder is left out.
    int maxItemsPerMenu = 500;
    // Entries of the whole menu, sub-menus included.
    int maxItemsTotal = 5000;
};

class SelectMenuBuilder {
public:
    explicit SelectMenuBuilder(SelectMenuOptions options) : m_options(options) {}

    // The whole menu: the two dialog items and a separator; "Gemeinsame
    // Dateien" from the shared folder when that holds anything; then the
    // distribute folder's entries. An empty folder name adds nothing.
    std::vector<SelectMenuItem> Build(const std::string& distributeFolder, const std::string& sharedFolder);

    // The files of folder matching mask as items of menu; with withAll and
    // more than one item in the menu, an "Alle" item first. Always true; a
    // folder that cannot be read adds nothing.
    bool AddFilesToMenu(std::vector<SelectMenuItem>& menu, const std::string& folder, bool withAll,
                        const std::string& mask);
    // The folder's sub-folders as sub-menus (each walked in turn), then its
    // files, with "Alle" inside sub-menus but not at the top. Always true.
    bool AddFolderToMenu(std::vector<SelectMenuItem>& menu, const std::string& folder);

    // The items counted while building (FMenuFileCount).
    int MenuFileCount() const { return m_menuFileCount; }
    // The nesting depth of the walk, 0 outside it (MenuDepth).
    int MenuDepth() const { return m_menuDepth; }

private:
    using Identity = std::pair<uint64_t, uint64_t>;

    // The sub-folders of folder (and the links to folders) as sub-menus.
    void AddSubFolders(std::vector<SelectMenuItem>& menu, const std::string& folder);
    // False, logged, when menu may take no further entry.
    bool RoomFor(const std::vector<SelectMenuItem>& menu, const std::string& folder);
    // Where the link folder/name leads, when links are followed and it leads
    // to an existing folder (wantFolder) or regular file.
    bool FollowLink(const std::string& folder, const std::string& name, bool isSymlink, bool wantFolder,
                    std::string& target) const;

    SelectMenuOptions m_options;
    int m_menuFileCount = 0;
    int m_menuDepth = 0;
    int m_itemsTotal = 0;
    // The folders on the way down, by identity: a link back to one of them
    // is a loop and is left out.
    std::set<Identity> m_onPath;
};
