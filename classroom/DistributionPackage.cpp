#include "classroom/DistributionPackage.h"

#include "base/FileFunctions.h"
#include "base/Logger.h"
#include "base/Paths.h"
#include "base/ZipArchiv.h"
#include "classroom/TransferConstants.h"
#include "classroom/TransferNames.h"
#include "platform/DirectoryTree.h"
#include "platform/FileSystem.h"
#include "platform/SpecialFolders.h"

#include <cerrno>

std::string GetPackagePath(const std::string& prefix) {
    // The private temporary folder itself, without the fall-back to the
    // working folder: better no package than one in an unknown place.
    std::string folder = plat::PrivateTempDirectory();
    if (folder.empty()) return {};
    if (folder.back() != '/') folder += '/';
    return folder + prefix + kPackageFileName;
}

RefPtr<CZipArchiv> CreatePackage(const std::string& prefix) {
    const std::string path = GetPackagePath(prefix);
    if (path.empty()) return {};
    RefPtr<CZipArchiv> archive = MakeRef<CZipArchiv>();
    if (!archive->Create(path)) {
        LogError("CreatePackage: %s kann nicht angelegt werden", path.c_str());
        return {};
    }
    return archive;
}

void DeletePackage(const std::string& prefix) {
    const std::string path = GetPackagePath(prefix);
    if (path.empty() || !IsExistingFile(path)) return;
    if (!plat::RemoveFile(path) && errno != ENOENT) LogError("DeletePackage: %s nicht gelöscht", path.c_str());
}

namespace {

ZipWalkRules WalkRules(const TPackingRules& rules) {
    ZipWalkRules walk;
    walk.followLinks = rules.followLinks;
    walk.hiddenEntries = false;
    for (const std::string& folder : rules.avoidFolders) {
        uint64_t device = 0, inode = 0;
        if (!folder.empty() && plat::DirectoryIdentity(NativePath(folder), device, inode))
            walk.avoidFolders.insert({device, inode});
    }
    return walk;
}

}  // namespace

std::string PrepareDistributionPackage(const std::vector<std::string>& lines, const TPackingRules& rules,
                                       std::vector<std::string>* unreadable) {
    if (unreadable) unreadable->clear();
    if (lines.empty()) return {};
    if (lines.size() == 1 && IsFileLine(lines[0])) {
        const std::string path = StripListPrefix(lines[0]);
        if (IsCompressedFile(path) && IsExistingFile(path)) return path;
    }
    RefPtr<CZipArchiv> archive = CreatePackage(kPackagePrefix);
    if (!archive) return {};
    archive->SetWalkRules(WalkRules(rules));
    // A line whose files are gone since they were chosen, or a file in it
    // that cannot be read, fails the package: sent without them, the
    // transfer would end as if all had gone out.
    bool whole = true;
    for (const std::string& line : lines) {
        const std::string path = StripListPrefix(line);
        if (IsFolderLine(line)) {
            // An empty folder adds no file but makes the folder at the students.
            whole = IsExistingDirectory(path);
            if (whole) archive->AddDirectory(path);
        } else {
            // A pattern ("Alle") takes what its folder holds, if that is no file.
            const bool pattern = path.find_first_of("*?") != std::string::npos;
            whole = archive->AddFiles(path) > 0 || (pattern && IsExistingDirectory(ExtractDirectory(path)));
        }
        if (!whole) {
            LogError("PrepareDistributionPackage: keine Datei zu <%s>", path.c_str());
            if (unreadable) unreadable->push_back(path);
            break;
        }
        // The archive has logged each file it left out with its path.
        if (archive->LeftOut() != 0) {
            whole = false;
            LogError("PrepareDistributionPackage: nicht jede Datei zu <%s> lesbar", path.c_str());
            if (unreadable) *unreadable = archive->LeftOutFiles();
            break;
        }
    }
    // Only a closed archive has its directory: students must never be sent
    // a package that no one can open.
    const std::string path = GetPackagePath(kPackagePrefix);
    if (!whole || !archive->Close()) {
        if (whole) LogError("PrepareDistributionPackage: %s konnte nicht abgeschlossen werden", path.c_str());
        archive.Reset();
        DeletePackage(kPackagePrefix);
        return {};
    }
    return path;
}

void DeleteDistributionPackage() { DeletePackage(kPackagePrefix); }
