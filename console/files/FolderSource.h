#pragma once
// The folders that the folder chooser shows: the local disk, or a remote
// store reached through a client. Paths are the source's own: "/"-separated,
// below Root() ("/" on the local disk, "" at a store's top); a "\" in a
// stored path counts as "/" too.

#include <string>
#include <vector>

enum class FolderCreation {
    Made,
    Exists,  // a folder of that name was there already
    Failed,
};

class IFolderSource {
public:
    virtual ~IFolderSource() = default;
    virtual std::string Root() const = 0;
    // The names of the folders directly inside folder, in display order;
    // false when the folder cannot be read.
    virtual bool ListFolders(const std::string& folder, std::vector<std::string>& names) = 0;
    virtual FolderCreation MakeFolder(const std::string& folder, const std::string& name) = 0;
};

// The local disk. Hidden folders (a leading ".") are not shown.
class LocalFolderSource : public IFolderSource {
public:
    std::string Root() const override { return "/"; }
    bool ListFolders(const std::string& folder, std::vector<std::string>& names) override;
    FolderCreation MakeFolder(const std::string& folder, const std::string& name) override;
};

// The names of folder below root, top first ("/home/a" below "/": home, a).
std::vector<std::string> FolderParts(const std::string& root, const std::string& folder);
// root with the parts joined below it.
std::string JoinFolder(const std::string& root, const std::vector<std::string>& parts);
// A name that may become one new folder: not empty, no separator, not "."
// or "..".
bool IsValidFolderName(const std::string& name);
