/*
 * Finds the data folder and derives the program's global paths from it. SetProgramArguments stores
 * the command line under a mutex, and ProgramInvokedName and GetSwitchValue read it from there.
 * GetDataDir tries the "/path=" switch, then removable media, then the home folder.
 * setupApplicationDirectorys turns that answer into glbDataDir, glbSchulenDir and
 * ApplicationConfigXML. SetSystemConfigPath derives SystemConfigXML on its own, and ExpandEnvVars
 * replaces %NAME% references in text.
 */
#include "schooldata/AppPaths.h"

#include "base/FileFunctions.h"
#include "base/LockDiscipline.h"
#include "base/Logger.h"
#include "base/Paths.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/SpecialFolders.h"
#include "schooldata/TextHelpers.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

std::string glbDataDir;
std::string glbSchulenDir;
std::string ApplicationConfigXML;
std::string SystemConfigXML;
std::string glbConfigProgram;
std::string glbRoomName;
std::string glbDefaultPath;

namespace {

// Holds argv as copied by SetProgramArguments; the mutex lets any thread read the arguments while
// main may still be setting them.
struct ProgramArguments {
    CCheckedMutex mutex;  // guards the two fields below; a leaf
    std::string invokedPath;
    std::vector<std::string> arguments;
};

// A function-local static, so the state is built on first use and exists even when a reader runs
// before main has stored anything; until then it holds an empty path and no arguments.
ProgramArguments& Arguments() {
    static ProgramArguments arguments;
    return arguments;
}

// Only A to Z are folded, so bytes of UTF-8 or of other code pages compare exactly.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares only the first prefix.size() bytes, so "/PATH=x" matches the prefix "/path=", and an
// empty prefix matches any text.
bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (LowerAscii(text[i]) != LowerAscii(prefix[i]))
            return false;
    }
    return true;
}

// Splits on ":", trims trailing slashes from each piece and drops empty pieces and "/";
// "/media::/:/run/media/" gives "/media" and "/run/media". The loop runs while from <= size, so
// the piece after the last colon is looked at too.
std::vector<std::string> SplitRoots(const std::string& list) {
    std::vector<std::string> roots;
    size_t from = 0;
    while (from <= list.size()) {
        size_t colon = list.find(':', from);
        if (colon == std::string::npos)
            colon = list.size();
        std::string root = TrimTrailingSlashes(list.substr(from, colon - from));
        if (!root.empty() && root != "/")
            roots.push_back(root);
        from = colon + 1;
    }
    return roots;
}

// The sub-folders of a folder in byte order; links to folders count, as the
// desktop mounts media below /media through them at times.
std::vector<std::string> SortedSubFolders(const std::string& folder) {
    std::vector<std::string> folders;
    std::error_code error;
    // A missing or unreadable folder sets error, so the loop yields no entries instead of
    // throwing; an error while advancing ends the list early.
    std::filesystem::directory_iterator it(folder, error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        // A separate code, so an entry whose kind cannot be read is only skipped and does not stop
        // the listing.
        std::error_code kindError;
        if (it->is_directory(kindError))
            folders.push_back(it->path().string());
    }
    // directory_iterator has no defined order; sorting makes the choice among several media the
    // same on every run.
    std::sort(folders.begin(), folders.end());
    return folders;
}

// The candidate counts only when it exists as a folder, so a stick without the data folder is
// passed over.
std::string DataDirOn(const std::string& mountPoint) {
    std::string candidate = mountPoint + "/" + kDataSubFolder;
    return IsExistingDirectory(candidate) ? candidate : std::string();
}

// Avoids a double slash under the root: ("/", "x") gives "/x", while ("/home/u", "x") gives
// "/home/u/x".
std::string JoinPath(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

}  // namespace

// argv[0] is kept apart from the arguments, and a null entry becomes "" so that no std::string is
// built from a null pointer.
void SetProgramArguments(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i] ? argv[i] : "");
    SetProgramArguments(argc > 0 && argv[0] ? argv[0] : "", arguments);
}

// Both fields are replaced under one lock, so a reader never sees the name from one call together
// with the arguments from another.
void SetProgramArguments(const std::string& invokedPath, const std::vector<std::string>& arguments) {
    ProgramArguments& state = Arguments();
    std::lock_guard lock(state.mutex);
    state.invokedPath = invokedPath;
    state.arguments = arguments;
}

// The path is copied under the lock and the lock is released before ModuleFileName runs. That call
// is only the fallback for when no argv[0] was stored.
std::string ProgramInvokedName() {
    std::string path;
    {
        ProgramArguments& state = Arguments();
        std::lock_guard lock(state.mutex);
        path = state.invokedPath;
    }
    if (path.empty())
        path = ModuleFileName();
    return ExtractFileName(path);
}

// The first matching argument wins, so a switch given twice yields its first value; the lock is
// held for the whole scan.
std::string GetSwitchValue(const std::string& prefix) {
    ProgramArguments& state = Arguments();
    std::lock_guard lock(state.mutex);
    for (const std::string& argument : state.arguments) {
        if (StartsWithNoCase(argument, prefix))
            return argument.substr(prefix.size());
    }
    return std::string();
}

std::string GetPathSwitch() {
    std::string value = GetSwitchValue(kPathSwitch);
    RemoveQuotes(value);
    // The emptiness test comes after the quotes are removed, so a value made only of quotes counts
    // as an absent switch.
    if (value.empty())
        return value;
    value = TrimTrailingSlashes(value);
    // The folder goes to the editor's command line and into shortcuts, which
    // need the same folder whatever their working folder is.
    if (value.front() != '/') {
        std::error_code error;
        // If absolute() fails, the relative value is returned as given. Otherwise it is normalised
        // lexically, so "a/../b" becomes "<working folder>/b".
        std::filesystem::path absolute = std::filesystem::absolute(value, error);
        if (!error)
            value = TrimTrailingSlashes(absolute.lexically_normal().string());
    }
    return value;
}

std::string FindRemovableDataDir() {
    // A set variable replaces the default roots whole; a set but empty one yields no roots, so no
    // medium is searched.
    const std::optional<std::string> configured = plat::GetEnvironment(kRemovableRootsVariable);
    // Roots are tried in list order, and within a root its mount points in sorted order; each
    // mount point is checked directly and then one level down, and the first existing data folder
    // wins.
    for (const std::string& root : SplitRoots(configured ? *configured : kDefaultRemovableRoots)) {
        for (const std::string& mount : SortedSubFolders(root)) {
            std::string found = DataDirOn(mount);
            if (!found.empty())
                return found;
            for (const std::string& inner : SortedSubFolders(mount)) {
                found = DataDirOn(inner);
                if (!found.empty())
                    return found;
            }
        }
    }
    return std::string();
}

std::string GetHomeDataDir() {
    // An empty home gives "" rather than the relative path "ORV/Vandel".
    std::string home = TrimTrailingSlashes(plat::HomeDirectory());
    if (home.empty())
        return std::string();
    return JoinPath(home, kDataSubFolder);
}

// Each source is asked only when the one before gave ""; the switch therefore overrides any
// inserted medium.
std::string GetDataDir() {
    std::string folder = GetPathSwitch();
    if (folder.empty())
        folder = FindRemovableDataDir();
    if (folder.empty())
        folder = GetHomeDataDir();
    return folder.empty() ? folder : TrimTrailingSlashes(folder);
}

// Cuts at the first occurrence of the last extension, not at the last dot: "Test.exe.exe" has the
// extension ".exe", first found at 4, so the result is "Test". A name with no dot, or with its
// only dot at the start (".profile"), comes back whole.
std::string ProgramBaseName(const std::string& fileName) {
    const size_t dot = fileName.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return fileName;
    const std::string extension = fileName.substr(dot);
    return fileName.substr(0, fileName.find(extension));
}

bool setupApplicationDirectorys() {
    // Set before the data folder is looked for, so it keeps its value even when this function
    // returns false.
    glbConfigProgram = ModuleDirectory() + kConfigProgramName;
    glbDataDir = GetDataDir();
    if (glbDataDir.empty()) {
        LogError("setupApplicationDirectorys: no data folder (no /path=, no medium, no home folder)");
        // The derived paths are cleared on failure, so a value from an earlier call cannot point
        // into the wrong folder.
        glbSchulenDir.clear();
        ApplicationConfigXML.clear();
        return false;
    }
    glbSchulenDir = JoinPath(glbDataDir, kSchulenFolderName);
    ApplicationConfigXML = JoinPath(glbDataDir, ProgramBaseName(ProgramInvokedName()) + kSettingsExtension);
    plat::MakeDirectories(glbSchulenDir);
    return true;
}

void SetSystemConfigPath() {
    // Recomputed on every call; the configuration loaders and the saver call this before each use
    // of SystemConfigXML.
    const std::string folder =
        JoinPath(TrimTrailingSlashes(plat::SpecialFolderPath(plat::SpecialFolder::CommonAppData)), kDataSubFolder);
    SystemConfigXML = JoinPath(folder, kSystemConfigFileName);
    plat::MakeDirectories(folder);
}

// Copies text up to each opening "%" and looks up the name up to the next "%" through
// GetPathVariable, with the reference as written as its fallback; "%HOME%/x" becomes the home
// value + "/x". An unpaired "%" and all text after it are copied unchanged, so "100%" stays
// "100%".
std::string ExpandEnvVars(const std::string& text) {
    if (text.find('%') == std::string::npos)
        return text;
    std::string out;
    size_t from = 0;
    while (from < text.size()) {
        const size_t open = text.find('%', from);
        const size_t close = open == std::string::npos ? std::string::npos : text.find('%', open + 1);
        if (close == std::string::npos) {
            out.append(text, from, std::string::npos);
            break;
        }
        out.append(text, from, open - from);
        const std::string name = text.substr(open + 1, close - open - 1);
        const std::string written = text.substr(open, close - open + 1);
        if (name.empty()) {
            // "%%" stands for itself; the second "%" may open a reference.
            out += '%';
            // The second "%" stays in play: "%%X%" yields "%" followed by the value of X.
            from = close;
            continue;
        }
        out += GetPathVariable(name, written);
        from = close + 1;
    }
    return out;
}
