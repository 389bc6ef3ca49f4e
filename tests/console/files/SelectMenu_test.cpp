// The select menu of the files tab over real folders: what becomes an item,
// sub-menus and "Alle", the shared files, hidden files, links (symbolic and
// freedesktop link files), dangling links and link loops, and the caps.
#include "console/files/LinkResolver.h"
#include "console/files/SelectMenu.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using orvtest::TempDir;

// The menu as text lines: captions indented by depth, a file's hint after
// "=" relative to the temp folder, a sub-menu marked with ">".
void Describe(const std::vector<SelectMenuItem>& items, const std::string& base, int depth,
              std::vector<std::string>& out) {
    // Each item gives one line, then its sub-items follow one level deeper, indented two spaces
    // per level.
    for (const SelectMenuItem& item : items) {
        std::string line(static_cast<size_t>(depth) * 2, ' ');
        switch (item.kind) {
        case SelectItemKind::SubMenu: line += item.caption + " >"; break;
        case SelectItemKind::File: {
            std::string hint = item.hint;
            // A hint under the temp folder is shortened to "~" plus the rest. For example, base
            // "/t" and hint "/t/Austeilen/a.txt" give "~/Austeilen/a.txt".
            if (hint.compare(0, base.size(), base) == 0) hint = "~" + hint.substr(base.size());
            line += item.caption + " = " + hint;
            break;
        }
        // Items other than files and sub-menus, such as the head entries and the "-" separator,
        // show only their caption.
        default: line += item.caption;
        }
        out.push_back(line);
        Describe(item.items, base, depth + 1, out);
    }
}

std::vector<std::string> Describe(const std::vector<SelectMenuItem>& items, const std::string& base) {
    std::vector<std::string> out;
    Describe(items, base, 0, out);
    return out;
}

std::string DesktopLink(const std::string& target) {
    return "[Desktop Entry]\nType=Link\nName=x\nURL=file://" + target + "\n";
}

class SelectMenuTest : public ::testing::Test {
protected:
    std::vector<std::string> Menu(bool subDirs, bool links, const std::string& shared = "") {
        SelectMenuOptions options;
        options.useSubDirs = subDirs;
        options.followLinks = links;
        SelectMenuBuilder builder(options);
        auto items = builder.Build(dir.Path("Austeilen"), shared);
        fileCount = builder.MenuFileCount();
        // The builder's depth counter must be back at zero after Build, so every level it enters
        // is left again.
        EXPECT_EQ(builder.MenuDepth(), 0);
        return Describe(items, dir.path());
    }

    TempDir dir;
    int fileCount = 0;
};

// The two choosing entries and the separator that head every menu, ahead of any file or folder.
const std::vector<std::string> kHead = {"Datei(en) wählen...", "Verzeichnis wählen...", "-"};

std::vector<std::string> With(std::vector<std::string> tail) {
    std::vector<std::string> all = kHead;
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
}

TEST_F(SelectMenuTest, FlatListShowsPlainVisibleFilesSortedWithoutAlle) {
    dir.WriteFile("Austeilen/b.txt", "b");
    dir.WriteFile("Austeilen/A.doc", "a");
    dir.WriteFile("Austeilen/.versteckt", "h");
    dir.WriteFile("Austeilen/Unter/c.txt", "c");
    // Without sub-folders, only plain visible files of the folder itself appear: ".versteckt" and
    // "Unter/c.txt" are left out.
    EXPECT_EQ(Menu(false, false), With({"A.doc = ~/Austeilen/A.doc", "b.txt = ~/Austeilen/b.txt"}));
}

TEST_F(SelectMenuTest, SubFoldersBecomeSubMenusWithAlleFirstButNoneAtTheTop) {
    dir.WriteFile("Austeilen/oben.txt", "o");
    dir.WriteFile("Austeilen/Mathe/eins.txt", "1");
    dir.WriteFile("Austeilen/Mathe/zwei.txt", "2");
    dir.WriteFile("Austeilen/Mathe/Tief/drei.txt", "3");
    dir.MakeFolder("Austeilen/Leer");
    dir.MakeFolder("Austeilen/.git/objects");
    // Folders come before files at each level. The empty "Leer" still becomes a sub-menu, and the
    // hidden ".git" is skipped. "Mathe" with two files gets "Alle" as "*.*" in its folder, while
    // "Tief" with one file gets none.
    EXPECT_EQ(Menu(true, false), With({"Leer >", "Mathe >", "  Alle = ~/Austeilen/Mathe/*.*", "  Tief >",
                                       "    drei.txt = ~/Austeilen/Mathe/Tief/drei.txt",
                                       "  eins.txt = ~/Austeilen/Mathe/eins.txt",
                                       "  zwei.txt = ~/Austeilen/Mathe/zwei.txt", "oben.txt = ~/Austeilen/oben.txt"}));
}

TEST_F(SelectMenuTest, SharedFolderGivesGemeinsameDateienOnlyWhenItHoldsSomething) {
    struct Case {
        const char* name;
        bool make;
        bool withFile;
        bool shown;
    };
    // Only a shared folder that exists and holds a file adds the "Gemeinsame Dateien" sub-menu,
    // placed before the folder's own files.
    const Case cases[] = {{"missing", false, false, false}, {"empty", true, false, false}, {"files", true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string shared = dir.Path(std::string("Gemeinsam-") + c.name);
        if (c.make) dir.MakeFolder(std::string("Gemeinsam-") + c.name);
        if (c.withFile) dir.WriteFile(std::string("Gemeinsam-") + c.name + "/blatt.pdf", "p");
        // Each case uses its own shared folder name, so a folder made in an earlier case does not
        // affect a later one.
        dir.WriteFile("Austeilen/a.txt", "a");
        const std::vector<std::string> menu = Menu(false, false, shared);
        const std::vector<std::string> expected =
            c.shown ? With({"Gemeinsame Dateien >",
                            "  blatt.pdf = ~/Gemeinsam-" + std::string(c.name) + "/blatt.pdf",
                            "a.txt = ~/Austeilen/a.txt"})
                    : With({"a.txt = ~/Austeilen/a.txt"});
        EXPECT_EQ(menu, expected);
    }
}

TEST_F(SelectMenuTest, LinksAreFollowedOnlyWhenAllowed) {
    dir.WriteFile("Ziel/material.odt", "m");
    dir.WriteFile("Ziel/Ordner/innen.txt", "i");
    dir.MakeFolder("Austeilen");
    fs::create_symlink(dir.Path("Ziel/material.odt"), dir.Path("Austeilen/verweis.odt"));
    fs::create_symlink(dir.Path("Ziel/Ordner"), dir.Path("Austeilen/OrdnerLink"));
    fs::create_symlink(dir.Path("weg.txt"), dir.Path("Austeilen/kaputt.txt"));
    dir.WriteFile("Austeilen/Blatt.desktop", DesktopLink(dir.Path("Ziel/material.odt")));
    dir.WriteFile("Austeilen/Mappe.desktop", DesktopLink(dir.Path("Ziel/Ordner")));
    // An Application entry is not a link, whatever it would run.
    dir.WriteFile("Austeilen/Fremd.desktop", "[Desktop Entry]\nType=Application\nExec=rm -rf /\n");
    dir.WriteFile("Austeilen/Windows.lnk", "L\0\0\0");

    // With followLinks off, every symbolic link and link file is left out, and the ".desktop" and
    // ".lnk" files are not listed as plain files either.
    EXPECT_EQ(Menu(false, false), With({}));
    // A link file is captioned by its name without the extension, while a symbolic link keeps its
    // own name. Both hint at the target. Folder links, the dangling link, the Application entry
    // and the ".lnk" add nothing here.
    EXPECT_EQ(Menu(false, true), With({"Blatt = ~/Ziel/material.odt", "verweis.odt = ~/Ziel/material.odt"}));
}

TEST_F(SelectMenuTest, FolderLinksBecomeSubMenusOfTheirTargetWithoutAlleAtTheTop) {
    dir.WriteFile("Ziel/Ordner/innen.txt", "i");
    dir.WriteFile("Ziel/Ordner/zwei.txt", "z");
    dir.MakeFolder("Austeilen");
    fs::create_symlink(dir.Path("Ziel/Ordner"), dir.Path("Austeilen/OrdnerLink"));
    dir.WriteFile("Austeilen/Mappe.desktop", DesktopLink(dir.Path("Ziel/Ordner")));
    // Both folder links become sub-menus named after the link, listing the target's files with its
    // "Alle". Their "Alle" appears although the test name says none at the top.
    EXPECT_EQ(Menu(true, true), With({"Mappe >", "  Alle = ~/Ziel/Ordner/*.*", "  innen.txt = ~/Ziel/Ordner/innen.txt",
                                      "  zwei.txt = ~/Ziel/Ordner/zwei.txt", "OrdnerLink >",
                                      "  Alle = ~/Ziel/Ordner/*.*", "  innen.txt = ~/Ziel/Ordner/innen.txt",
                                      "  zwei.txt = ~/Ziel/Ordner/zwei.txt"}));
    // With sub-folders on but followLinks off, both folder links are dropped.
    EXPECT_EQ(Menu(true, false), With({}));
}

TEST_F(SelectMenuTest, LinkLoopEndsAndIsLogged) {
    dir.WriteFile("Austeilen/A/datei.txt", "d");
    fs::create_symlink(dir.Path("Austeilen"), dir.Path("Austeilen/A/zurueck"));
    fs::create_symlink(dir.Path("Austeilen/A"), dir.Path("Austeilen/A/selbst"));
    dir.WriteFile("Austeilen/A/Kreis.desktop", DesktopLink(dir.Path("Austeilen")));
    LogCapture log;
    // "zurueck", "selbst" and "Kreis.desktop" each lead to a folder already open on the way down,
    // so they add nothing and only A's real file remains.
    EXPECT_EQ(Menu(true, true), With({"A >", "  datei.txt = ~/Austeilen/A/datei.txt"}));
    EXPECT_TRUE(log.Contains("leads back"));
}

TEST_F(SelectMenuTest, CapsCutDeepAndLargeFoldersAndSayWhere) {
    std::string deep = "Austeilen";
    // This builds a chain of six nested folders, d0 to d5, with the file at the bottom.
    for (int i = 0; i < 6; ++i) deep += "/d" + std::to_string(i);
    dir.WriteFile(deep + "/ganz-unten.txt", "x");
    // Thirty files in "viele" are named f100 to f129, so each line for them starts with "f1".
    for (int i = 0; i < 30; ++i) dir.WriteFile("Austeilen/viele/f" + std::to_string(100 + i) + ".txt", "x");

    SelectMenuOptions options;
    options.useSubDirs = true;
    options.maxDepth = 4;
    options.maxItemsPerMenu = 10;
    SelectMenuBuilder builder(options);
    LogCapture log;
    const auto described = Describe(builder.Build(dir.Path("Austeilen"), ""), dir.path());
    EXPECT_EQ(builder.MenuDepth(), 0);
    // d0 > d1 > d2 > d3 holds no d4: four levels below the top.
    EXPECT_EQ(std::count(described.begin(), described.end(), "      d3 >"), 1);
    EXPECT_EQ(std::count_if(described.begin(), described.end(),
                            [](const std::string& line) { return line.find("d4") != std::string::npos; }),
              0);
    // Ten files and the "Alle" before them.
    EXPECT_EQ(std::count_if(described.begin(), described.end(),
                            [](const std::string& line) { return line.find("  f1") == 0; }),
              10);
    EXPECT_TRUE(log.Contains("deeper than 4"));
    EXPECT_TRUE(log.Contains("more than 10 entries"));

    options.maxItemsPerMenu = 500;
    // With a total cap of 5, the check is only an upper bound: the head lines plus at most six
    // more.
    options.maxItemsTotal = 5;
    SelectMenuBuilder small(options);
    const auto cut = Describe(small.Build(dir.Path("Austeilen"), ""), dir.path());
    EXPECT_LE(cut.size(), kHead.size() + 6);
}

TEST_F(SelectMenuTest, FolderThatCannotBeReadAddsNothing) {
    // "Austeilen" is never created here, so Build over a missing folder yields only the head
    // entries and counts no files.
    EXPECT_EQ(Menu(false, false), With({}));
    EXPECT_EQ(Menu(true, false), With({}));
    EXPECT_EQ(fileCount, 0);
}

TEST(LinkResolverTest, DesktopLinksResolveOnlyLocalFileAddresses) {
    TempDir dir;
    struct Case {
        const char* content;
        const char* expected;  // nullptr: not resolved
    };
    // Percent escapes are decoded, including UTF-8 bytes. CRLF lines and host "localhost" are
    // accepted, and the localized "URL[de]" key is ignored. Other schemes or hosts, other types or
    // groups, an escaped NUL and an empty file are not resolved.
    const Case cases[] = {
        {"[Desktop Entry]\nType=Link\nURL=file:///srv/a%20b/%C3%BCbung.txt\n", "/srv/a b/übung.txt"},
        {"[Desktop Entry]\r\nType=Link\r\nURL=file://localhost/srv/x\r\n", "/srv/x"},
        {"[Desktop Entry]\nType=Link\nURL[de]=file:///falsch\nURL=file:///richtig\n", "/richtig"},
        {"[Desktop Entry]\nType=Link\nURL=smb://server/freigabe\n", nullptr},
        {"[Desktop Entry]\nType=Link\nURL=file://anderer/srv/x\n", nullptr},
        {"[Desktop Entry]\nType=Application\nURL=file:///srv/x\n", nullptr},
        {"[Andere Gruppe]\nType=Link\nURL=file:///srv/x\n", nullptr},
        {"[Desktop Entry]\nType=Link\nURL=file:///srv/%00x\n", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        dir.WriteFile("l.desktop", c.content);
        const auto resolved = ReadDesktopLink(dir.Path("l.desktop"));
        if (c.expected == nullptr)
            EXPECT_FALSE(resolved.has_value());
        else
            EXPECT_EQ(resolved.value_or("(none)"), c.expected);
    }
    // A file of over 100000 bytes is refused even though a valid entry stands at its start.
    dir.WriteFile("gross.desktop", "[Desktop Entry]\nType=Link\nURL=file:///x\n" + std::string(100000, '#'));
    EXPECT_FALSE(ReadDesktopLink(dir.Path("gross.desktop")).has_value());
    EXPECT_FALSE(ReadDesktopLink(dir.Path("fehlt.desktop")).has_value());
}

TEST(LinkResolverTest, LinkFileNamesAndCaptions) {
    // Extensions match whatever their case. A bare ".desktop" with no name before it is not a link
    // file name.
    EXPECT_TRUE(IsLinkFileName("Blatt.desktop"));
    EXPECT_TRUE(IsLinkFileName("Blatt.LNK"));
    EXPECT_FALSE(IsLinkFileName(".desktop"));
    EXPECT_FALSE(IsLinkFileName("Blatt.txt"));
    // LinkCaption drops the extension whatever its case.
    EXPECT_EQ(LinkCaption("Blatt.Desktop"), "Blatt");
    EXPECT_EQ(LinkCaption("Alt.lnk"), "Alt");
}

}  // namespace
