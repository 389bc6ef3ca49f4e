// The configuration editor's operations on the school files: creating and
// removing schools, adding, finding and deleting classes.

#include "schooldata/KemXml.h"

#include "base/FileFunctions.h"
#include "base/Logger.h"
#include "base/Paths.h"
#include "platform/FileSystem.h"
#include "schooldata/AppPaths.h"
#include "schooldata/TextHelpers.h"
#include "schooldata/XmlDocument.h"

#include <algorithm>

namespace {

using Guard = std::lock_guard<CCheckedRecursiveMutex>;

// Anything with that name, a dangling link included: a new file must never
// be written through it or over it.
bool NameTaken(const std::string& path) {
    // The link test stands beside KindOf, so a link counts as taken whatever KindOf reports for
    // it.
    return plat::KindOf(path) != plat::FileKind::Missing || plat::IsSymbolicLink(path);
}

// The number of Schule elements of a school file; -1 when it cannot be read.
int CountSchools(const std::string& file) {
    // Any load status other than Ok gives -1, and IsSchuleFileSharedAt reads that as shared
    // because it is not 1.
    XmlLoadResult loaded = LoadRoot(file);
    if (loaded.status != XmlLoadStatus::Ok)
        return -1;
    IXMLNode data = loaded.root.FindChild("Data");
    // A file without Data or Schulen counts 0 schools, not -1: the empty node makes the loop run
    // over an empty vector.
    IXMLNode schulen = data ? data.FindChild("Schulen") : IXMLNode();
    int count = 0;
    for (const IXMLNode& child : schulen ? schulen.ChildElements() : std::vector<IXMLNode>())
        count += child.NodeName() == "Schule" ? 1 : 0;
    return count;
}

}  // namespace

// The folder is named by SafeFileName of the name, not the raw name; without a schools directory
// the empty result makes CreateSchule fail.
std::string TKemXml::MakeSchuleDir(const std::string& name) {
    if (glbSchulenDir.empty())
        return std::string();
    return AddBackslash(glbSchulenDir) + SafeFileName(name);
}

bool TKemXml::CreateSchule(const std::string& name) {
    Guard guard(m_Lock);
    ReleaseAll();
    // The list is scanned only when empty, so the entry pushed at the end joins a complete list
    // rather than standing alone.
    if (m_Schulen.empty())
        ScanSchulen();
    const std::string folder = MakeSchuleDir(name);
    if (folder.empty())
        return false;
    const std::string file = folder + "/" + kSchuleFileName;
    // A school folder that is a link would put the new file elsewhere.
    if (!IsLinkFreeBelow(file, glbSchulenDir)) {
        LogError("TKemXml::CreateSchule( %s): %s leads through a link; refused", name.c_str(), folder.c_str());
        return false;
    }
    // Tested after the link check, so an existing file, or a link in its place, is never
    // overwritten.
    if (NameTaken(file)) {
        LogError("TKemXml::CreateSchule( %s): %s exists already", name.c_str(), file.c_str());
        return false;
    }
    if (!ForceDir(folder))
        return false;
    IXMLRootType root = NewRoot();
    IXMLSchuleType schule = root.Data().Schulen().Add();
    if (!schule)
        return false;
    schule.SetName(name);
    root.OwnerDocument().SetFileName(file);
    // m_Document takes the new root before SaveLocked, and is reset when the save fails, so no
    // unsaved document stays current.
    m_Document = root;
    if (!SaveLocked()) {
        m_Document = IXMLRootType();
        return false;
    }
    // The entry is added only after a successful save, so the list never names a file that was not
    // written.
    m_Schulen.push_back({name, file});
    return true;
}

std::string TKemXml::GetSchuleDirByName(const std::string& name) {
    Guard guard(m_Lock);
    auto entry = FindSchoolEntry(name);
    // Empty when no entry matches; otherwise the folder of the school's file without trailing
    // slashes.
    return entry == m_Schulen.end() ? std::string() : TrimTrailingSlashes(ExtractDirectory(entry->path));
}

std::string TKemXml::GetSchuleFile(int index) {
    Guard guard(m_Lock);
    // An index out of range gives an empty path rather than failing.
    if (index < 0 || index >= static_cast<int>(m_Schulen.size()))
        return std::string();
    return m_Schulen[static_cast<size_t>(index)].path;
}

// The lock is recursive, so CreateSchule takes it again inside; since CreateSchule reports only
// success, the new school is looked up by name afterwards.
IXMLSchuleType TKemXml::GetOrCreateSchule(const std::string& name) {
    Guard guard(m_Lock);
    if (IXMLSchuleType schule = GetSchule(name))
        return schule;
    if (!CreateSchule(name))
        return IXMLSchuleType();
    return GetSchule(name);
}

// Drops the entry from the list only; nothing on disk is touched here.
bool TKemXml::RemoveSchule(const std::string& name) {
    Guard guard(m_Lock);
    auto entry = FindSchoolEntryNoCase(name);
    if (entry == m_Schulen.end())
        return false;
    m_Schulen.erase(entry);
    return true;
}

bool TKemXml::RemoveSchuleAt(int index) {
    Guard guard(m_Lock);
    // EntryAt serves as the range check before index is used on the vector.
    if (EntryAt(index) == nullptr)
        return false;
    m_Schulen.erase(m_Schulen.begin() + index);
    return true;
}

// True when another entry names the same file or a file in the same folder, or when the file holds
// other than one school; a file with two Schule elements, or one that cannot be read (-1), gives
// true even with no other entry in its folder.
bool TKemXml::IsSchuleFileSharedAt(int index) {
    Guard guard(m_Lock);
    const SchoolEntry* entry = EntryAt(index);
    if (entry == nullptr)
        return false;
    const std::string folder = ExtractDirectory(entry->path);
    for (int i = 0; i < static_cast<int>(m_Schulen.size()); ++i) {
        const std::string& other = m_Schulen[static_cast<size_t>(i)].path;
        if (i != index && (other == entry->path || IsSameFolder(ExtractDirectory(other), folder)))
            return true;
    }
    return CountSchools(entry->path) != 1;
}

bool TKemXml::DeleteSchuleElementAt(int index) {
    Guard guard(m_Lock);
    IXMLSchuleType schule = GetSchuleAt(index);
    if (!schule)
        return false;
    IXMLSchulenType schulen = m_Document.Data().Schulen();
    // A failed RemoveChild skips the save; ReleaseAll runs either way, so the caller must load
    // again before using the document.
    const bool saved = schulen.RemoveChild(schule) && SaveLocked();
    ReleaseAll();
    return saved;
}

IXMLKlasseType TKemXml::GetKlasse(int index) {
    Guard guard(m_Lock);
    // No current school or an index out of range gives an empty node.
    if (!m_Schule || index < 0 || index >= m_Schule.Klassen().Count())
        return IXMLKlasseType();
    return m_Schule.Klassen().GetItem(index);
}

bool TKemXml::AddKlasse(const std::string& name) {
    Guard guard(m_Lock);
    // Needs both a current school and a loaded document, since the new class is saved through
    // m_Document.
    if (!m_Schule || !m_Document)
        return false;
    IXMLKlassenType klassen = m_Schule.Klassen();
    IXMLKlasseType klasse = klassen.Add();
    if (!klasse)
        return false;
    klasse.SetName(name);
    const std::string dir = ClassFolder(name);
    // Failures are left for the folder getters, which create what is missing;
    // a folder that a link would put elsewhere is not made at all.
    if (IsLinkFreeBelow(dir, glbSchulenDir)) {
        for (const std::string& folder : {dir, AusteilenDir(dir), ZurueckgebenDir(dir), EinsammelnDir(dir)})
            ForceDir(folder);
    } else {
        LogError("TKemXml::AddKlasse( %s): %s leads through a link; no folder made", name.c_str(), dir.c_str());
    }
    // The five fields are set to empty text.
    klasse.SetAusteilen1("");
    klasse.SetAusteilen2("");
    klasse.SetZurueckgeben("");
    klasse.SetShare("");
    klasse.SetEinsammeln("");
    if (SaveLocked())
        return true;
    // What the file does not hold must not look added.
    klassen.RemoveChild(klasse);
    return false;
}

IXMLKlasseType TKemXml::FindOrAddKlasse(const std::string& name) {
    Guard guard(m_Lock);
    // AddKlasse appends without checking the name, so the look-up comes first to avoid a second
    // class of the same name.
    if (IXMLKlasseType klasse = FindKlasse(name))
        return klasse;
    if (!AddKlasse(name))
        return IXMLKlasseType();
    return FindKlasse(name);
}

bool TKemXml::DeleteKlasse(const std::string& name) {
    Guard guard(m_Lock);
    if (!m_Schule)
        return false;
    IXMLKlassenType klassen = m_Schule.Klassen();
    // The class that moves into a freed index is tested next, so adjacent
    // classes of the name go too.
    for (int i = 0; i < klassen.Count();) {
        if (klassen.GetItem(i).GetName() == name)
            klassen.Delete(i);
        else
            ++i;
    }
    // Saves even when no class matched and returns the save's result. Example: classes A, B, B, C
    // and name B: i=1 deletes, giving A, B, C; i stays 1 and deletes again, giving A, C; C is kept
    // and the loop ends.
    return SaveLocked();
}

bool TKemXml::DeleteKlasseAt(int index) {
    Guard guard(m_Lock);
    // No current school or an index out of range returns false without saving.
    if (!m_Schule || index < 0 || index >= m_Schule.Klassen().Count())
        return false;
    m_Schule.Klassen().Delete(index);
    return SaveLocked();
}
