/*
 * Ties the program's desktop links and network share to the system configuration's computer list
 * and the settings catalogue. Constructing a TglbDataModule publishes it in glbDataModule and runs
 * the start-up hook. Destruction runs DataModuleDestroy once, which removes the links and the
 * share, runs the clean-up hook and saves the settings; each step's exception is logged rather
 * than thrown, and the share object goes last. Creating or connecting a share, or creating class
 * links, first deletes the previous links of that kind.
 */
#include "schooldata/DataModule.h"

#include "base/FileFunctions.h"
#include "base/Logger.h"
#include "base/NetText.h"
#include "base/Paths.h"
#include "base/VersionRecord.h"
#include "schooldata/AppPaths.h"
#include "schooldata/ConfigFiles.h"
#include "schooldata/KemXml.h"
#include "schooldata/MessageBoxes.h"
#include "schooldata/ProgramStarter.h"
#include "schooldata/SettingsCatalogue.h"
#include "schooldata/XmlTools.h"

#include <exception>

TglbDataModule* glbDataModule = nullptr;

namespace {

// Collapses runs of the separator; a leading pair (a share path) stays.
std::string CollapsePairs(std::string text, const std::string& pair) {
    // The leading pair is detected before collapsing and restored afterwards: "//srv//a///b"
    // collapses to "/srv/a/b" and comes back as "//srv/a/b".
    const bool shareLike = text.compare(0, pair.size(), pair) == 0;
    const std::string single = pair.substr(0, 1);
    size_t pos = 0;
    // pos is not moved past the replacement, so a run of any length collapses to one separator
    // ("///" becomes "/").
    while ((pos = text.find(pair, pos)) != std::string::npos)
        text.replace(pos, pair.size(), single);
    if (shareLike)
        text.insert(0, single);
    return text;
}

// A named folder that exists, else the data folder.
std::string ExistingNamedFolder(const char* keyword) {
    // An unknown, empty or non-existent named folder falls back to glbDataDir, which is itself ""
    // before setupApplicationDirectorys has succeeded.
    std::string folder;
    if (GetNamedFolder(folder, keyword) && !folder.empty() && IsExistingDirectory(folder))
        return TrimTrailingSlashes(folder);
    return glbDataDir;
}

std::string JoinFolder(const std::string& folder, const std::string& name) {
    return NormalizeBackslashes(TrimTrailingSlashes(folder) + "/" + name);
}

template <class Step>
void RunGuarded(const char* what, Step step) {
    // Catches every exception, so a failing step neither stops the steps after it nor lets an
    // exception leave the destructor.
    try {
        step();
    } catch (const std::exception& e) {
        LogError("TglbDataModule::DataModuleDestroy %s failed: %s\n", what, e.what());
    } catch (...) {
        LogError("TglbDataModule::DataModuleDestroy %s failed\n", what);
    }
}

}  // namespace

std::string NormalizeBackslashes(const std::string& text) {
    // Stored paths may be written with either separator.
    return CollapsePairs(CollapsePairs(text, "\\\\"), "//");
}

// Looks for the named icon beside the program file, then for the program file with the extension
// "ico". If neither exists, the program file itself is the icon source.
std::string FindIconFile(const std::string& fileName) {
    const std::string programPath = ModuleFileName();
    const std::string beside = ModuleDirectory() + fileName;
    if (!ModuleDirectory().empty() && IsExistingFile(beside))
        return beside;
    const std::string icon = ReplaceExtension(programPath, "ico");
    if (!programPath.empty() && IsExistingFile(icon))
        return icon;
    return programPath;
}

TglbDataModule::TglbDataModule(DataModuleHooks hooks, plat::NetResources* resources)
    : m_Hooks(std::move(hooks)),
      m_NetShare(resources ? std::make_unique<TNetShare>(*resources) : std::make_unique<TNetShare>()) {
    // Published before the start-up hook so the hook can reach the module through the global. If
    // the hook throws, the global is cleared before rethrowing, because the destructor will not
    // run for an object whose constructor failed.
    glbDataModule = this;
    RegisterModuleVersion();
    if (m_Hooks.startUp) {
        try {
            m_Hooks.startUp();
        } catch (...) {
            glbDataModule = nullptr;
            throw;
        }
    }
}

TglbDataModule::~TglbDataModule() {
    // Runs first because DeleteShareLinks still needs m_NetShare to remove the share; the share
    // object is destroyed only afterwards.
    DataModuleDestroy();
    RunGuarded("share removal", [this] { m_NetShare.reset(); });
    // Cleared only if it still points here, so another module that has replaced it stays
    // published.
    if (glbDataModule == this)
        glbDataModule = nullptr;
}

void TglbDataModule::DataModuleDestroy() {
    // m_Destroyed makes a second call, such as the destructor's after an explicit call, do
    // nothing.
    if (m_Destroyed)
        return;
    m_Destroyed = true;
    RunGuarded("DeleteShareLinks", [this] { DeleteShareLinks(); });
    RunGuarded("DeleteClassLinks", [this] { DeleteClassLinks(); });
    RunGuarded("clean-up", [this] {
        if (m_Hooks.cleanUp)
            m_Hooks.cleanUp();
    });
    // SaveConfig's false result is not looked at; only an exception from it is logged.
    RunGuarded("SaveConfig", [] { SaveConfig(); });
}

bool TglbDataModule::IsKvMode() const { return m_Hooks.kvMode; }

std::string TglbDataModule::GetMyDocumentsDir() const { return ExistingNamedFolder("MYDOCUMENTS"); }

std::string TglbDataModule::GetDesktopDir() const { return ExistingNamedFolder("DESKTOP"); }

std::string TglbDataModule::GetDocumentsVandelDir() const {
    const std::string folder = JoinFolder(GetMyDocumentsDir(), kDocumentsVandelFolder);
    // The folder is made on every call, and the path is returned whether or not making it
    // succeeded.
    ForceDir(folder);
    return folder;
}

std::string TglbDataModule::GetNetShareDir() const {
    std::string folder;
    // The stored value has its references expanded and its doubled separators collapsed before the
    // trailing slashes are trimmed.
    std::string configured = ExpandPath(ReadSettingText(settings::NetShareDir));
    configured = TrimTrailingSlashes(NativePath(NormalizeBackslashes(configured)));
    // A drive path of an older installation ("Q:\Tausch") would become a
    // folder relative to wherever the program was started.
    if (!configured.empty() && configured[0] == '/' && ForceDir(configured))
        folder = configured;
    // The first folder that can be made wins: the configured absolute one, then the exchange
    // folder in the documents folder, then the one in the data folder; "" when all three fail.
    if (folder.empty()) {
        const std::string documents = JoinFolder(GetMyDocumentsDir(), kExchangeFolderName);
        if (ForceDir(documents))
            folder = documents;
    }
    if (folder.empty() && !glbDataDir.empty()) {
        const std::string data = JoinFolder(glbDataDir, kExchangeFolderName);
        if (ForceDir(data))
            folder = data;
    }
    if (folder.empty())
        return "";
    // Its result is not checked; the folder is returned once it exists.
    CreateSharedDirectory(folder);
    return folder;
}

void TglbDataModule::BuildLink(ShellLink& link, const std::string& iconFile, const std::string& arguments,
                               const std::string& description, const std::string& folder,
                               const std::string& fileName) {
    // Reset first, so no field of a previous link survives. The target is always kExplorerTarget,
    // with the folder or network path passed as its argument.
    link.Reset();
    link.IconLocation = FindIconFile(iconFile);
    link.IconIndex = 0;
    link.Path = kExplorerTarget;
    link.Arguments = arguments;
    link.Description = description;
    link.FileName = DesktopLinkPath(folder, fileName);
    // Only a file we wrote is ours to delete later.
    if (!link.Save())
        link.FileName.clear();
}

bool TglbDataModule::CreateNetShare(const std::string& shareName, const std::string& folder) {
    // DeleteShareLinks also removes the previous share through m_NetShare, so a new share replaces
    // the old one.
    DeleteShareLinks();
    const std::string normalized = NormalizeBackslashes(folder);
    if (!m_NetShare->CreateShare(shareName, normalized, kExchangeRemark)) {
        // On failure no link is written, and the old links are already gone.
        LogError("TglbDataModule::CreateNetShare( '%s', '%s') failed\n", shareName.c_str(), normalized.c_str());
        return false;
    }
    // A created share gets one link, on the desktop; a connected share gets two.
    BuildLink(lnkNetShare, kExchangeIconFile, normalized, kExchangeRemark, GetDesktopDir(), kExchangeLinkFile);
    return true;
}

bool TglbDataModule::ConnectNetShare(const std::string& networkPath, const std::string& linkFileName) {
    DeleteShareLinks();
    // Connects with an empty user name and an empty password.
    if (!m_NetShare->Connect(networkPath, "", "")) {
        LogError("TglbDataModule::ConnectNetShare( '%s') failed\n", networkPath.c_str());
        return false;
    }
    const std::string fileName = linkFileName.empty() ? std::string(kExchangeLinkFile) : linkFileName;
    BuildLink(lnkNetShare, kExchangeIconFile, networkPath, kExchangeRemark, GetMyDocumentsDir(), fileName);
    BuildLink(lnkNetShare2, kExchangeIconFile, networkPath, kExchangeRemark, GetDesktopDir(), fileName);
    return true;
}

void TglbDataModule::DeleteShareLinks() {
    lnkNetShare.DeleteFile();
    lnkNetShare2.DeleteFile();
    // m_NetShare is checked because the destructor resets it; only a failed removal is logged.
    if (m_NetShare && !m_NetShare->Remove())
        LogWarning("TglbDataModule::DeleteShareLinks: the share could not be removed\n");
}

// Returns true in every case; a link that could not be saved only leaves its FileName empty, so
// DeleteClassLinks has no file of it to remove.
bool TglbDataModule::CreateClassLinks(const std::string& folder) {
    DeleteClassLinks();
    const std::string normalized = NormalizeBackslashes(folder);
    BuildLink(lnkAktuellClass, kClassIconFile, normalized, kClassLinkDescription, GetMyDocumentsDir(),
              kClassLinkFile);
    BuildLink(lnkAktuellClass2, kClassIconFile, normalized, kClassLinkDescription, GetDesktopDir(),
              kClassLinkFile);
    return true;
}

void TglbDataModule::DeleteClassLinks() {
    lnkAktuellClass.DeleteFile();
    lnkAktuellClass2.DeleteFile();
}

bool TglbDataModule::AddComputer(const std::string& computerName, const std::string& macText, bool save) {
    // A computer already listed counts as success and causes no save.
    if (FindComputerNode(computerName))
        return true;
    const bool added = static_cast<bool>(AddComputerNode(computerName, macText, false));
    // When saving, the result is that of the save, so a failed write reports false although the
    // node was added in memory.
    if (added && save)
        return SaveSystemConfig();
    return added;
}

void TglbDataModule::DeleteComputer(const std::string& computerName) {
    // Saves only when a node was actually removed.
    if (RemoveComputerNode(computerName))
        SaveSystemConfig();
}

bool TglbDataModule::GetComputerName(int index, std::string& name) const {
    const IXMLNode node = GetComputerNode(index);
    if (!node)
        return false;
    // A missing name attribute gives "" and still returns true; false only means there is no node
    // at index.
    name = node.Attribute(kComputerNameAttribute).value_or("");
    return true;
}

// Walks the indices from 0 up to the first missing node and skips entries without a name. names is
// appended to, not cleared, and the count returned is the vector's whole size: two names already
// present plus three found gives 5.
int TglbDataModule::GetComputerNames(std::vector<std::string>& names) const {
    for (int index = 0;; ++index) {
        const IXMLNode node = GetComputerNode(index);
        if (!node)
            break;
        std::string name = node.Attribute(kComputerNameAttribute).value_or("");
        if (!name.empty())
            names.push_back(std::move(name));
    }
    return static_cast<int>(names.size());
}

bool TglbDataModule::SetComputerMac(const std::string& computerName, const std::string& macText) {
    IXMLNode node = FindComputerNode(computerName);
    if (!node)
        return false;
    // The text is cleaned and capped at kMaxMacTextBytes; if nothing is left, the old attribute
    // stays and the result is still true.
    const std::string clean = CleanStoredText(macText, kMaxMacTextBytes);
    if (!clean.empty())
        node.SetAttribute(kComputerMacAttribute, clean);
    return true;
}

bool TglbDataModule::GetComputerMac(const std::string& computerName, std::string& macText) const {
    // Cleared first, so an unknown computer leaves macText "".
    macText.clear();
    const IXMLNode node = FindComputerNode(computerName);
    if (!node)
        return false;
    macText = node.Attribute(kComputerMacAttribute).value_or("");
    return true;
}

void TglbDataModule::StartConfigProgram() {
    // The argument is the switch followed by the quoted data folder, which is the form
    // GetPathSwitch reads back.
    if (IsExistingFile(glbConfigProgram)) {
        // The quotes go along even without blanks; the editor removes them.
        RunProgram(glbConfigProgram, std::string(kPathSwitch) + "\"" + glbDataDir + "\"", true);
        return;
    }
    // A missing editor is reported in a box that names the path where it was looked for.
    FlaggedBox(kErrorCaption, kConfigProgramNotFoundBegin + glbConfigProgram + kConfigProgramNotFoundEnd,
               kConfigProgramNotFoundFlags);
}

// These accessors each read or write one entry of the settings catalogue, so defaults and storage
// are decided there and not in this class.
bool TglbDataModule::GetUseWebWeaver() const { return ReadSettingBool(settings::UseWebWeaver); }

std::string TglbDataModule::GetWebWeaverServer() const {
    return ReadSettingText(settings::WebWeaverServer);
}

void TglbDataModule::SetWebWeaverServer(const std::string& value) {
    WriteSettingText(settings::WebWeaverServer, value);
}

std::string TglbDataModule::GetWebWeaverUser() const {
    return ReadSettingText(settings::WebWeaverUser);
}

void TglbDataModule::SetWebWeaverUser(const std::string& value) {
    WriteSettingText(settings::WebWeaverUser, value);
}

bool TglbDataModule::GetUseTfK() const { return ReadSettingBool(settings::UseTfK); }

std::string TglbDataModule::GetTfKServer() const { return ReadSettingText(settings::TfKServer); }

void TglbDataModule::SetTfKServer(const std::string& value) {
    WriteSettingText(settings::TfKServer, value);
}
