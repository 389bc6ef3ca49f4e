/*
 * Implements TKemXml: a scan turns each school folder's Schule.xml into list lines of name, file
 * and position, and later calls load one of those files into m_Document and pick a Schule and then
 * a Klasse inside it. The document, the current school and class, and the list are all guarded by
 * m_Lock. The lock is recursive, so public members call one another freely. Class, folder and
 * member functions only work after a school is current; member and exchange-folder functions also
 * need a current class. Every edit saves through SaveLocked, which writes only a modified document
 * back to its own file.
 */
#include "schooldata/KemXml.h"

#include "base/FileFunctions.h"
#include "base/Logger.h"
#include "base/Paths.h"
#include "base/StringFunctions.h"
#include "schooldata/AppPaths.h"
#include "schooldata/TextHelpers.h"
#include "schooldata/XmlDocument.h"

#include <algorithm>
#include <filesystem>

// Stays null until a program's start-up creates the instance.
TKemXml* glbKemXml = nullptr;

namespace {

using Guard = std::lock_guard<CCheckedRecursiveMutex>;

// The school folders in byte order, so that the school list, and which of
// two equally named schools wins, is the same on every machine.
std::vector<std::string> SchoolFolderNames(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // A folder that cannot be opened, or an error while stepping, ends the listing with what was
    // found so far; an entry whose kind cannot be read counts as not a folder.
    std::filesystem::directory_iterator it(folder, error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        std::error_code kindError;
        if (it->is_directory(kindError))
            names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// True only when the list element exists and holds at least one item element, so an empty
// "Klassen" does not count as data.
bool HasChildPath(const IXMLNode& node, std::string_view list, std::string_view item) {
    IXMLNode wrapper = node.FindChild(list);
    return wrapper && wrapper.FindChild(item);
}

// A Schule that lost its name but still holds classes or people is real data
// and must survive; only an empty husk is removed.
bool HoldsSchoolData(const IXMLNode& schule) {
    return HasChildPath(schule, "Klassen", "Klasse") || HasChildPath(schule, "Members", "Schueler") ||
           HasChildPath(schule, "Auditors", "Lehrer");
}

bool SameNameNoCase(const std::string& a, const std::string& b) { return StrToUpper(a) == StrToUpper(b); }

}  // namespace

std::string AusteilenDir(const std::string& folder) { return AddBackslash(folder) + kAusteilenFolder; }
std::string ZurueckgebenDir(const std::string& folder) { return AddBackslash(folder) + kZurueckgebenFolder; }
std::string EinsammelnDir(const std::string& folder) { return AddBackslash(folder) + kEinsammelnFolder; }

// The list is ready right after construction; no school is open yet.
TKemXml::TKemXml() { ScanSchulen(); }

TKemXml::~TKemXml() { ReleaseAll(); }

// Drops the handles in class, school, document order without saving; the school list is kept.
void TKemXml::ReleaseAll() {
    m_Klasse = IXMLKlasseType();
    m_Schule = IXMLSchuleType();
    m_Document = IXMLRootType();
}

bool TKemXml::ScanSchulen() {
    Guard guard(m_Lock);
    m_Schulen.clear();
    // The scan reuses m_Document for each file, so any current school and class is lost here.
    ReleaseAll();
    for (const std::string& folder : SchoolFolderNames(glbSchulenDir)) {
        const std::string file = glbSchulenDir + "/" + folder + "/" + kSchuleFileName;
        if (!IsExistingFile(file))
            continue;
        XmlLoadResult loaded = LoadRoot(file);
        if (loaded.status != XmlLoadStatus::Ok) {
            LogWarning("TKemXml::ScanSchulen: %s skipped: %s", file.c_str(), loaded.message.c_str());
            continue;
        }
        m_Document = loaded.root;
        IXMLNode data = m_Document.FindChild("Data");
        IXMLNode schulen = data ? data.FindChild("Schulen") : IXMLNode();
        bool deleted = false;
        // Counts every Schule that stays, nameless ones with data included, so it matches the
        // index SelectSchule uses. For example, with "A", an empty nameless Schule and "B", A gets
        // 0, the husk is removed and B gets 1; had the nameless one held classes, B would get 2.
        int position = 0;  // among the Schule elements that stay
        for (const IXMLNode& schule : schulen ? schulen.ChildElements() : std::vector<IXMLNode>()) {
            if (schule.NodeName() != "Schule")
                continue;
            const std::string name = schule.Attribute("name").value_or("");
            if (!name.empty()) {
                m_Schulen.push_back({name, file, position++});
                continue;
            }
            if (HoldsSchoolData(schule)) {
                LogWarning("TKemXml::ScanSchulen: a school without a name in %s is kept but not listed",
                           file.c_str());
                ++position;
                continue;
            }
            // Only an unnamed Schule with no classes, pupils or teachers reaches this point.
            schulen.RemoveChild(schule);
            deleted = true;
        }
        // The file is rewritten only when a husk was removed, and SaveLocked skips it unless it
        // was modified.
        if (deleted)
            SaveLocked();
        // No file stays open after the scan, whatever it found.
        m_Document = IXMLRootType();
    }
    // True even when the schools folder is missing or every file was skipped.
    return true;
}

int TKemXml::GetSchuleCount() {
    Guard guard(m_Lock);
    // A rescan here also releases the open school and class.
    if (m_Schulen.empty())
        ScanSchulen();
    return static_cast<int>(m_Schulen.size());
}

std::string TKemXml::GetSchuleName(int index) {
    Guard guard(m_Lock);
    if (index < 0 || index >= static_cast<int>(m_Schulen.size()))
        return std::string();
    return m_Schulen[static_cast<size_t>(index)].name;
}

std::vector<TKemXml::SchoolEntry>::iterator TKemXml::FindSchoolEntry(const std::string& name) {
    auto exact = std::find_if(m_Schulen.begin(), m_Schulen.end(),
                              [&](const SchoolEntry& school) { return school.name == name; });
    // An exact match wins over a case-only one: with "Foo" and "FOO" listed, asking for "FOO"
    // finds the second line.
    return exact != m_Schulen.end() ? exact : FindSchoolEntryNoCase(name);
}

std::vector<TKemXml::SchoolEntry>::iterator TKemXml::FindSchoolEntryNoCase(const std::string& name) {
    return std::find_if(m_Schulen.begin(), m_Schulen.end(),
                        [&](const SchoolEntry& school) { return SameNameNoCase(school.name, name); });
}

// The pointer points into m_Schulen and is only good until the list changes.
const TKemXml::SchoolEntry* TKemXml::EntryAt(int index) const {
    if (index < 0 || index >= static_cast<int>(m_Schulen.size()))
        return nullptr;
    return &m_Schulen[static_cast<size_t>(index)];
}

// Callers hold m_Lock. Releasing first means a failed load leaves no document open.
bool TKemXml::LoadFile(const std::string& path) {
    ReleaseAll();
    if (path.empty() || !IsExistingFile(path))
        return false;
    XmlLoadResult loaded = LoadRoot(path);
    if (loaded.status != XmlLoadStatus::Ok) {
        LogWarning("TKemXml::LoadSchuleFile: %s: %s", path.c_str(), loaded.message.c_str());
        return false;
    }
    m_Document = loaded.root;
    return true;
}

bool TKemXml::LoadSchuleFile(const std::string& name) {
    Guard guard(m_Lock);
    ReleaseAll();
    if (m_Schulen.empty())
        ScanSchulen();
    // A line found only by case still loads its file, but GetSchule's SelectSchule then needs the
    // exact name and releases everything when it finds none.
    auto entry = FindSchoolEntry(name);
    return entry != m_Schulen.end() && LoadFile(entry->path);
}

IXMLSchuleType TKemXml::GetSchule(const std::string& name) {
    Guard guard(m_Lock);
    // Same name again returns the current school without reloading, so the current class is kept
    // too.
    if (m_Schule && m_Schule.GetName() == name)
        return m_Schule;
    if (!LoadSchuleFile(name))
        return IXMLSchuleType();
    // Position -1 skips the fast path and looks up the first Schule of the name.
    return SelectSchule(name, -1);
}

IXMLSchuleType TKemXml::GetSchuleAt(int index) {
    Guard guard(m_Lock);
    const SchoolEntry* entry = EntryAt(index);
    if (entry == nullptr)
        return IXMLSchuleType();
    // The line is copied before loading, so nothing below depends on the pointer into m_Schulen.
    const SchoolEntry line = *entry;
    if (!LoadFile(line.path))
        return IXMLSchuleType();
    return SelectSchule(line.name, line.position);
}

IXMLSchuleType TKemXml::SelectSchule(const std::string& name, int position) {
    IXMLSchulenType schulen = m_Document.Data().Schulen();
    // The stored position is trusted only while that element still has the name, since the file
    // may have changed since the scan.
    if (position >= 0 && position < schulen.Count() && schulen.GetItem(position).GetName() == name) {
        m_Schule = schulen.GetItem(position);
        return m_Schule;
    }
    for (int i = 0; i < schulen.Count(); ++i) {
        IXMLSchuleType schule = schulen.GetItem(i);
        if (schule.GetName() == name) {
            m_Schule = schule;
            return m_Schule;
        }
    }
    // With no such Schule the freshly loaded document is released too.
    ReleaseAll();
    return IXMLSchuleType();
}

std::string TKemXml::GetSchuleDir() {
    Guard guard(m_Lock);
    if (!m_Document)
        return std::string();
    // Derived from the file name the document was loaded from.
    return AddBackslash(ExtractDirectory(m_Document.OwnerDocument().FileName()));
}

int TKemXml::GetKlasseCount() {
    Guard guard(m_Lock);
    return m_Schule ? m_Schule.Klassen().Count() : 0;
}

std::string TKemXml::GetKlasseName(int index) {
    Guard guard(m_Lock);
    if (!m_Schule || index < 0 || index >= m_Schule.Klassen().Count())
        return std::string();
    return m_Schule.Klassen().GetItem(index).GetName();
}

IXMLKlasseType TKemXml::FindKlasse(const std::string& name) {
    Guard guard(m_Lock);
    if (!m_Schule)
        return IXMLKlasseType();
    IXMLKlassenType klassen = m_Schule.Klassen();
    for (int i = 0; i < klassen.Count(); ++i) {
        IXMLKlasseType klasse = klassen.GetItem(i);
        if (klasse.GetName() == name)
            return klasse;
    }
    return IXMLKlasseType();
}

bool TKemXml::SelectKlasse(const std::string& name) {
    Guard guard(m_Lock);
    // A failed look-up clears the current class rather than keeping the old one.
    m_Klasse = FindKlasse(name);
    return static_cast<bool>(m_Klasse);
}

bool TKemXml::SelectKlasseAt(int index) {
    Guard guard(m_Lock);
    m_Klasse = GetKlasse(index);
    return static_cast<bool>(m_Klasse);
}

// Callers check m_Document first; SafeFileName keeps the class folder directly inside the school
// folder.
std::string TKemXml::ClassFolder(const std::string& className) const {
    return AddBackslash(ExtractDirectory(m_Document.OwnerDocument().FileName())) + SafeFileName(className);
}

std::string TKemXml::GetKlasseDir(const std::string& name) {
    Guard guard(m_Lock);
    return m_Document ? ClassFolder(name) : std::string();
}

std::string TKemXml::GetCurrentKlasseDir() {
    Guard guard(m_Lock);
    return m_Document && m_Klasse ? ClassFolder(m_Klasse.GetName()) : std::string();
}

// A configured folder may come from a Windows installation: ".\x" is below
// the schools folder, "\" separates. Anything that is still not an absolute
// Linux path ("D:\x", "..\x") would land below whatever the working folder
// is, so the default folder is used instead.
std::string TKemXml::ExchangeDir(const std::string& configured, const std::string& defaultDir) {
    // An empty setting skips the path expansion and goes straight to the default folder.
    std::string folder = configured.empty() ? std::string() : NativePath(ExpandPath(ExpandSchulenPath(configured)));
    if (!folder.empty() && folder.front() != '/') {
        LogWarning("TKemXml: folder '%s' of class '%s' is not an absolute path; using %s", configured.c_str(),
                   m_Klasse.GetName().c_str(), defaultDir.c_str());
        folder.clear();
    }
    if (folder.empty())
        folder = defaultDir;
    // The configured or default folder is created on every call, not only when the setting is
    // used.
    ForceDir(folder);
    return folder;
}

std::string TKemXml::GetAusteilenDir() {
    Guard guard(m_Lock);
    if (!m_Klasse || !m_Document)
        return std::string();
    // The default is the current class folder + "Austeilen".
    return ExchangeDir(m_Klasse.GetAusteilen1(), AusteilenDir(GetCurrentKlasseDir()));
}

std::string TKemXml::GetZurueckgebenDir() {
    Guard guard(m_Lock);
    if (!m_Klasse || !m_Document)
        return std::string();
    return ExchangeDir(m_Klasse.GetZurueckgeben(), ZurueckgebenDir(GetCurrentKlasseDir()));
}

std::string TKemXml::GetEinsammelnDir() {
    Guard guard(m_Lock);
    if (!m_Klasse || !m_Document)
        return std::string();
    return ExchangeDir(m_Klasse.GetEinsammeln(), EinsammelnDir(GetCurrentKlasseDir()));
}

std::string TKemXml::GetAusteilen2Dir() {
    Guard guard(m_Lock);
    if (!m_Klasse)
        return std::string();
    const std::string configured = m_Klasse.GetAusteilen2();
    if (configured.empty())
        return std::string();
    // Unlike the other three, this folder has no default and is returned without being created.
    std::string folder = NativePath(ExpandPath(ExpandSchulenPath(configured)));
    if (folder.front() != '/') {
        LogWarning("TKemXml: second hand-out folder '%s' is not an absolute path; ignored", configured.c_str());
        return std::string();
    }
    return folder;
}

int TKemXml::GetMemberCount() {
    Guard guard(m_Lock);
    return m_Klasse ? m_Klasse.Schueler().Count() : 0;
}

IXMLMemberType TKemXml::GetMember(int index) {
    Guard guard(m_Lock);
    return m_Klasse ? m_Klasse.Schueler().GetItem(index) : IXMLMemberType();
}

IXMLMemberType TKemXml::FindMember(const std::string& login) {
    Guard guard(m_Lock);
    if (!m_Klasse)
        return IXMLMemberType();
    IXMLMemberTypeList members = m_Klasse.Schueler();
    for (int i = 0; i < members.Count(); ++i) {
        IXMLMemberType member = members.GetItem(i);
        if (member.GetLogin() == login)
            return member;
    }
    return IXMLMemberType();
}

bool TKemXml::AddMember(const std::string& login) {
    Guard guard(m_Lock);
    if (!m_Klasse)
        return false;
    // Add appends a new member element, which then receives the login.
    IXMLMemberType member = m_Klasse.Schueler().Add();
    if (!member)
        return false;
    member.SetLogin(login);
    SaveLocked();
    return true;
}

IXMLMemberType TKemXml::FindOrAddMember(const std::string& login) {
    Guard guard(m_Lock);
    // The recursive lock lets these nested calls take m_Lock again.
    IXMLMemberType member = FindMember(login);
    if (member)
        return member;
    AddMember(login);
    // Looked up again so the returned handle is the stored member.
    return FindMember(login);
}

bool TKemXml::DeleteMemberAt(int index) {
    Guard guard(m_Lock);
    if (!m_Klasse || index < 0 || index >= m_Klasse.Schueler().Count())
        return false;
    m_Klasse.Schueler().Delete(index);
    return SaveLocked();
}

bool TKemXml::DeleteMember(const std::string& login) {
    Guard guard(m_Lock);
    if (m_Klasse) {
        IXMLMemberTypeList members = m_Klasse.Schueler();
        // The index only advances when nothing was deleted, because Delete shifts the later
        // members down. For logins [a, x, a] and "a": i=0 deletes, giving [x, a]; x moves i to 1;
        // that a is deleted, leaving [x].
        for (int i = 0; i < members.Count();) {
            if (members.GetItem(i).GetLogin() == login)
                members.Delete(i);
            else
                ++i;
        }
    }
    // Saved even without a current class, and true in every case.
    SaveLocked();
    return true;
}

bool TKemXml::Save() {
    Guard guard(m_Lock);
    return SaveLocked();
}

// Callers hold m_Lock. False without a document; an unmodified document counts as saved without
// writing; otherwise it goes to the file it was loaded from.
bool TKemXml::SaveLocked() {
    if (!m_Document)
        return false;
    IXMLDocument document = m_Document.OwnerDocument();
    if (!document.Modified())
        return true;
    return SaveToFile(document.FileName());
}

// Writes the open document to any path, modified or not.
bool TKemXml::SaveToFile(const std::string& path) {
    Guard guard(m_Lock);
    if (!m_Document)
        return false;
    if (!m_Document.OwnerDocument().SaveToFile(path)) {
        LogError("TKemXml::SaveToFile( %s) failed", path.c_str());
        return false;
    }
    return true;
}

// The returned handles stay usable after a later release, per the header.
IXMLRootType TKemXml::Document() {
    Guard guard(m_Lock);
    return m_Document;
}

IXMLSchuleType TKemXml::CurrentSchule() {
    Guard guard(m_Lock);
    return m_Schule;
}

IXMLKlasseType TKemXml::CurrentKlasse() {
    Guard guard(m_Lock);
    return m_Klasse;
}
