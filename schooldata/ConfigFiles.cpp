/*
 * Loads, creates, saves and drops the two configuration documents. A loader parses the file
 * through LoadRoot and publishes the root under g_rootsMutex. Readers take a copy of the root
 * through ApplicationConfigRoot or SystemConfigRoot, so they do not hold the lock while they use
 * it. LoadConfigs tries the per-program settings first silently, then from the template, and loads
 * the system configuration last. A failed system load releases both documents.
 */
#include "schooldata/ConfigFiles.h"

#include "base/LockDiscipline.h"
#include "base/Logger.h"
#include "platform/FileSystem.h"
#include "schooldata/AppPaths.h"
#include "schooldata/AtomicFile.h"
#include "schooldata/MessageBoxes.h"
#include "schooldata/XmlConstants.h"
#include "schooldata/XmlDocument.h"

#include <mutex>

IXMLRootType glbApplicationConfigRoot;
IXMLRootType glbSystemConfigRoot;

namespace {

// Guards the two roots against a reader on the server thread while a loader
// replaces them; never held while a box is shown. A leaf of the lock order.
CCheckedMutex g_rootsMutex;

// The document replaced goes after the lock is left.
void SetApplicationRoot(IXMLRootType root) {
    std::lock_guard lock(g_rootsMutex);
    std::swap(glbApplicationConfigRoot, root);
}

void SetSystemRoot(IXMLRootType root) {
    std::lock_guard lock(g_rootsMutex);
    std::swap(glbSystemConfigRoot, root);
}

// Gives begin + path + end, so the path stands in quotes on a line of its own between the fixed
// parts of the message.
std::string NotCreatedText(const char* begin, const std::string& path) { return begin + path + kNotCreatedEnd; }

std::string NotLoadedText(const char* begin, const std::string& path) { return begin + path + kNotLoadedEnd; }

// What the framework's box for an unexpected error would have said.
std::string ParseErrorText(const XmlLoadResult& result) {
    std::string text = "XML-Fehler: " + result.message;
    // keptAs is set only when the loader kept a copy of the file, and the note about the copy
    // appears only then.
    if (!result.keptAs.empty())
        text += "\r\nEine Kopie der Datei liegt unter '" + result.keptAs + "'.";
    return text;
}

bool IsParseFailure(XmlLoadStatus status) { return status == XmlLoadStatus::ParseError; }

bool SaveRoot(const IXMLRootType& root, const std::string& path, const char* what) {
    // An empty root counts as a failure and nothing is written, so a save before any load leaves
    // the file as it is.
    if (!root)
        return false;
    if (!root.OwnerDocument().SaveToFile(path)) {
        LogError("%s: writing %s failed", what, path.c_str());
        return false;
    }
    return true;
}

}  // namespace

// Returns a copy taken under the lock; the caller then uses it without the lock.
IXMLRootType ApplicationConfigRoot() {
    std::lock_guard lock(g_rootsMutex);
    return glbApplicationConfigRoot;
}

IXMLRootType SystemConfigRoot() {
    std::lock_guard lock(g_rootsMutex);
    return glbSystemConfigRoot;
}

bool WriteDefaultConfig(const std::string& path) {
    const size_t slash = path.rfind('/');
    // slash > 0 keeps "/x.xml" from asking for the folder ""; a path without "/" makes no folder.
    // A folder that cannot be made shows up as the write's error.
    if (slash != std::string::npos && slash > 0)
        plat::MakeDirectories(path.substr(0, slash));
    std::string error;
    if (!WriteFileAtomically(path, kXmlDefaultConfigTemplate, &error)) {
        LogError("WriteDefaultConfig( %s) failed: %s", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

bool CreateApplicationConfig() {
    LogInfo("CreateApplicationConfig: Create XML( %s)", ApplicationConfigXML.c_str());
    return WriteDefaultConfig(ApplicationConfigXML);
}

bool CreateSystemConfig() {
    SetSystemConfigPath();
    LogInfo("CreateSystemConfig: Create XML( %s)", SystemConfigXML.c_str());
    return WriteDefaultConfig(SystemConfigXML);
}

bool LoadConfig(bool create, bool silent) {
    if (ApplicationConfigRoot())
        return true;
    const std::string& path = ApplicationConfigXML;
    const bool exists = plat::KindOf(path) != plat::FileKind::Missing;
    // With create, an existing file is replaced as well, even one that would have loaded.
    if (create || !exists) {
        LogInfo("LoadConfig Create XML( %s)", path.c_str());
        // The template replaces whatever is there; a file that could not be
        // read at all has not been kept by the loader yet.
        if (exists && KeepDamagedFile(path).empty())
            LogWarning("LoadConfig: no copy of %s could be kept before replacing it", path.c_str());
        if (!CreateApplicationConfig()) {
            if (!silent)
                ErrorBox(NotCreatedText(kConfigNotCreatedBegin, path), true);
            return false;
        }
    }
    LogInfo("LoadConfig: ApplicationConfigXML( %s)", path.c_str());
    XmlLoadResult result = LoadRoot(path);
    if (result.status == XmlLoadStatus::Ok) {
        SetApplicationRoot(result.root);
        return true;
    }
    LogInfo("LoadConfig: ApplicationConfigXML( %s) LoadRoot failed", path.c_str());
    SetApplicationRoot(IXMLRootType());
    if (!silent) {
        // A parse failure shows two boxes: the parse error first, then the not-loaded text.
        if (IsParseFailure(result.status))
            ExceptionBox(ParseErrorText(result));
        ErrorBox(NotLoadedText(kConfigNotCreatedBegin, path), true);
    }
    return false;
}

bool LoadSystemConfig() {
    // The path is derived again on each call, because SystemConfigXML is only set through
    // SetSystemConfigPath.
    SetSystemConfigPath();
    const std::string& path = SystemConfigXML;
    // Only a missing file is created; a file that exists but fails to load is reported and left on
    // disk as it is.
    if (plat::KindOf(path) == plat::FileKind::Missing) {
        LogInfo("LoadSystemConfig: Create XML( %s)", path.c_str());
        if (!CreateSystemConfig()) {
            ErrorBox(NotCreatedText(kSystemConfigNotCreatedBegin, path), true);
            return false;
        }
    }
    LogInfo("LoadSystemConfig: Load XML( %s)", path.c_str());
    XmlLoadResult result = LoadRoot(path);
    if (result.status == XmlLoadStatus::Ok) {
        SetSystemRoot(result.root);
        return true;
    }
    if (IsParseFailure(result.status)) {
        LogError("LoadSystemConfig: Load XML( %s) parse failed", path.c_str());
        ExceptionBox(ParseErrorText(result));
    } else if (result.status == XmlLoadStatus::ReadError) {
        LogError("LoadSystemConfig: Load XML( %s) unknown exception", path.c_str());
        ExceptionBox(result.message);
    } else {
        LogError("LoadSystemConfig: Load XML( %s) failed", path.c_str());
    }
    // The per-program settings are dropped too, so after a failure neither document is loaded.
    ReleaseConfigs();
    ErrorBox(NotLoadedText(kSystemConfigNotCreatedBegin, path), true);
    return false;
}

bool LoadConfigs() {
    if (ApplicationConfigRoot())
        return true;
    // The first call neither creates a file nor shows a box; only if it fails does the second call
    // write the template (keeping a present file as .bad first) and report its own failure.
    if (!LoadConfig(false, true) && !LoadConfig(true, false))
        return false;
    return LoadSystemConfig();
}

bool SaveConfig() { return SaveRoot(ApplicationConfigRoot(), ApplicationConfigXML, "SaveConfig"); }

bool SaveSystemConfig() {
    // The root is taken before the path is derived, so without a loaded document nothing is
    // written and no folder is made.
    IXMLRootType root = SystemConfigRoot();
    if (!root)
        return false;
    SetSystemConfigPath();
    LogInfo("SaveSystemConfig <%s>", SystemConfigXML.c_str());
    return SaveRoot(root, SystemConfigXML, "SaveSystemConfig");
}

IXMLNode GetConfigNode() {
    IXMLRootType root = ApplicationConfigRoot();
    return root ? IXMLNode(root.Config()) : IXMLNode();
}

IXMLNode GetSystemConfigNode() {
    IXMLRootType root = SystemConfigRoot();
    return root ? IXMLNode(root.Config()) : IXMLNode();
}

void ReleaseConfigs() {
    // Each root is dropped through its setter, so each document goes after its lock is released.
    SetApplicationRoot(IXMLRootType());
    SetSystemRoot(IXMLRootType());
}
