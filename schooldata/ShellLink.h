#pragma once
// A desktop shortcut that opens a folder in the file manager: the Linux form
// of a Windows shell link (.lnk) whose target is the Explorer with the folder
// as its argument. It is written as a freedesktop link file (.desktop) with
// the same base name:
//
//   [Desktop Entry]
//   Type=Link
//   Name=<base name of the file>
//   Comment=<description>
//   URL=file:///<folder>        (a share path \\server\share gives smb://server/share)
//   Icon=<icon file>
//
// The object keeps the file name it wrote, so that its owner can remove the
// file later, by that exact path and never by a pattern.

#include <string>

inline constexpr const char* kShellLinkExtension = ".lnk";
inline constexpr const char* kDesktopFileExtension = ".desktop";

// folder + "/" + the shortcut's file name: the name cut to its last component
// and made safe as a file name, a trailing ".lnk" (any case) replaced by
// ".desktop", else ".desktop" appended. "" for an empty folder.
std::string DesktopLinkPath(const std::string& folder, const std::string& linkFileName);

// The link's URL for a local folder or a share path (\\server\share\dir or
// //server/share/dir), each byte outside the unreserved set and "/"
// percent-encoded.
std::string FolderUrl(const std::string& folder);

class ShellLink {
public:
    // A fresh shortcut: every field empty, the remembered file name included.
    void Reset();
    // Writes the link file at FileName by writing a temporary file and
    // renaming it over the old one. False (logged) when it cannot be written.
    bool Save() const;
    // Deletes the file at FileName when it is set and clears the name.
    void DeleteFile();
    // The file's content (used by Save; tests compare it).
    std::string Content() const;

    std::string IconLocation;
    int IconIndex = 0;  // a .desktop icon has no index; kept for the callers
    // The program the Windows shortcut started; the link opens Arguments
    // (the folder) with the desktop's file manager instead.
    std::string Path;
    std::string Arguments;
    std::string Description;
    std::string FileName;
};
