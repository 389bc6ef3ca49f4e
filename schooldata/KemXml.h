#pragma once
// The school files: one folder per school below glbSchulenDir holding its
// "Schule.xml" and one folder per class with the exchange folders
// "Austeilen", "Zurueckgeben" and "Einsammeln". TKemXml finds the schools,
// keeps one school file open at a time with a current school and class,
// derives and creates the class folders, edits the class members and reads
// and writes the class settings with their fallbacks.
//
// Threads: the console's server thread asks for the collect folder while the
// main thread works with the same object, so every member function holds the
// object's lock for its own duration (its place in the lock order is in
// base/LockDiscipline.h). The returned element handles stay valid (see
// XmlNode.h) even after the document is released or the element deleted.

#include "base/LockDiscipline.h"
#include "schooldata/SettingsCatalogue.h"
#include "schooldata/XmlTypes.h"

#include <mutex>
#include <string>
#include <vector>

inline constexpr const char* kSchuleFileName = "Schule.xml";
inline constexpr const char* kAusteilenFolder = "Austeilen";
inline constexpr const char* kZurueckgebenFolder = "Zurueckgeben";
inline constexpr const char* kEinsammelnFolder = "Einsammeln";

// The key of the default lock of lock type 1 (PC screen) to 6 (internet) in
// a class and in the system configuration: "PcProtect", "PrinterProtect",
// "SoundProtect", "CDRomProtect", "USBProtect", "InetProtect". "" for any
// other type.
const char* LockSettingKey(int lockType);

// folder + "/" + "Austeilen", "Zurueckgeben" or "Einsammeln".
std::string AusteilenDir(const std::string& folder);
std::string ZurueckgebenDir(const std::string& folder);
std::string EinsammelnDir(const std::string& folder);

// The system configuration's default for a lock key, false when not set.
bool GetSystemLockDefault(const std::string& key);

class TKemXml {
public:
    // Scans the schools folder.
    TKemXml();
    // Releases the open document without saving it.
    ~TKemXml();
    TKemXml(const TKemXml&) = delete;
    TKemXml& operator=(const TKemXml&) = delete;

    // Schools. The list is in the byte order of the school folders' names;
    // names are looked up without regard to case, but a line of exactly the
    // name wins over one that differs in case, so that of "Foo" and "FOO" in
    // two folders each is found in its own.
    bool ScanSchulen();
    int GetSchuleCount();
    std::string GetSchuleName(int index);
    bool LoadSchuleFile(const std::string& name);
    // Makes the school with exactly this name current; empty when none.
    IXMLSchuleType GetSchule(const std::string& name);
    // Makes the school of list line index current, read afresh from that
    // line's own file: the element the line was made from while it still has
    // the line's name, else the first of exactly that name in the file;
    // empty when there is none.
    IXMLSchuleType GetSchuleAt(int index);
    // The open school file's folder with a trailing "/"; "" without one.
    std::string GetSchuleDir();

    // Editing the schools (the configuration editor's operations; every one
    // that changes a file saves it at once).
    // The folder a new school of this name gets: glbSchulenDir + "/" +
    // SafeFileName(name), without a trailing "/"; "" without a schools folder.
    static std::string MakeSchuleDir(const std::string& name);
    // Makes the school's folder and a new school file holding just this
    // school, and lists it; no school is current afterwards. Refused (false)
    // when that file exists already: two names that the file-name cleaning
    // maps to one folder would otherwise replace the first school's file.
    bool CreateSchule(const std::string& name);
    // The folder of the school file listed for the name (as the look-up
    // above finds it), without a trailing "/"; "" when the name is not listed.
    std::string GetSchuleDirByName(const std::string& name);
    // The school file of list line index; "" past the end.
    std::string GetSchuleFile(int index);
    // GetSchule, creating the school when that finds none; empty when the
    // creation fails.
    IXMLSchuleType GetOrCreateSchule(const std::string& name);
    // Drops the first list line of the name (ignoring case); files and
    // folders are not touched.
    bool RemoveSchule(const std::string& name);
    // Drops list line index; files and folders are not touched.
    bool RemoveSchuleAt(int index);
    // True when the school file of list line index holds more than that
    // school: another Schule element (also one without a name, which is kept
    // but not listed), or another list line names the same file (also through
    // another path to its folder). Also true when the file cannot be read:
    // what it holds is then unknown.
    bool IsSchuleFileSharedAt(int index);
    // Deletes the school of list line index (the element GetSchuleAt finds)
    // from its file and saves it; the list is not changed and no school is
    // current afterwards.
    bool DeleteSchuleElementAt(int index);

    // Classes of the current school; names compare exactly.
    int GetKlasseCount();
    std::string GetKlasseName(int index);
    IXMLKlasseType FindKlasse(const std::string& name);
    bool SelectKlasse(const std::string& name);
    // Makes the class at index of the current school current; false (no
    // class current) when there is none.
    bool SelectKlasseAt(int index);
    // The Klasse at index; empty at or past GetKlasseCount.
    IXMLKlasseType GetKlasse(int index);
    // Appends a class with its folder, the three exchange folders and its
    // five empty folder settings, and saves; false without a current school
    // or when the file cannot be written (the class is then not kept).
    bool AddKlasse(const std::string& name);
    IXMLKlasseType FindOrAddKlasse(const std::string& name);
    // Deletes every class of exactly this name and saves; the folders and
    // the current class are not touched. False without a current school or
    // when the file cannot be written.
    bool DeleteKlasse(const std::string& name);
    // Deletes the one class at index of the current school and saves, as
    // DeleteKlasse does; false also when there is no class at index.
    bool DeleteKlasseAt(int index);
    // The school folder + SafeFileName of the class name: never outside it.
    std::string GetKlasseDir(const std::string& name);
    std::string GetCurrentKlasseDir();
    // The current class's exchange folders, created when missing; "" without
    // a current class.
    std::string GetAusteilenDir();
    std::string GetZurueckgebenDir();
    std::string GetEinsammelnDir();
    // The second hand-out folder when configured; never created.
    std::string GetAusteilen2Dir();

    // Members of the current class, by login key (MakeLogin).
    int GetMemberCount();
    IXMLMemberType GetMember(int index);
    IXMLMemberType FindMember(const std::string& login);
    // Appends a member and saves the school file at once.
    bool AddMember(const std::string& login);
    IXMLMemberType FindOrAddMember(const std::string& login);
    // Deletes every member with this login and saves the school file.
    bool DeleteMember(const std::string& login);
    // Deletes the one member at index of the current class and saves; false
    // when there is none there or the file cannot be written.
    bool DeleteMemberAt(int index);

    // Writes the open school file when it was modified.
    bool Save();
    bool SaveToFile(const std::string& path);

    // Class settings with their fallbacks (SettingsCatalogue.h): a boolean
    // comes from the first place whose element exists (class, school, then
    // the per-program settings), a text is the first non-empty value. The
    // setters write the class only and never save.
    bool GetUseWebWeaver();
    std::string GetWebWeaverServer();
    std::string GetWebWeaverUser();
    std::string GetWebWeaverPath();  // class only
    bool GetUseTfK();
    std::string GetTfKServer();
    void SetUseWebWeaver(bool value);
    void SetWebWeaverPath(const std::string& value);
    void SetUseTfK(bool value);
    // Also seed the school's value when it has none yet and the per-program
    // value when that is empty, for a non-empty text.
    void SetWebWeaverServer(const std::string& value);
    void SetWebWeaverUser(const std::string& value);
    void SetTfKServer(const std::string& value);

    // Default locks by key (LockSettingKey): the class's element, else the
    // system configuration. An unknown key reads false and writes nothing.
    bool GetClassLock(const std::string& key);
    void SetClassLock(const std::string& key, bool value);
    // Class only.
    bool GetClassUseProtect();
    void SetClassUseProtect(bool value);
    // The class's element, else the per-program setting.
    bool GetClassAutoAskName();
    void SetClassAutoAskName(bool value);

    // The current class and school for reading and writing any class or
    // school setting of the catalogue by name; the handles stay usable after
    // the class changes (they then address the old class).
    SettingScope CurrentSettingScope();
    // A setting of the catalogue in the current class and school, with its
    // fallbacks, under the object's lock (the options dialog binds to the
    // class settings by name). SeedText writes the text and, when it is not
    // empty, also the next places of its chain that have none yet: the
    // school's element when missing, the per-program value when empty.
    bool ReadBool(const Setting& setting);
    std::string ReadText(const Setting& setting);
    void WriteBool(const Setting& setting, bool value);
    void SeedText(const Setting& setting, const std::string& value);

    // The open document and the current school and class; empty when none.
    IXMLRootType Document();
    IXMLSchuleType CurrentSchule();
    IXMLKlasseType CurrentKlasse();

private:
    struct SchoolEntry {
        std::string name;
        std::string path;  // of its Schule.xml
        int position = 0;  // of its Schule among the file's Schule elements
    };

    void ReleaseAll();
    // The first list line of exactly the name, else the first that differs
    // only in case; end() when none.
    std::vector<SchoolEntry>::iterator FindSchoolEntry(const std::string& name);
    // The first list line of the name ignoring case; end() when none.
    std::vector<SchoolEntry>::iterator FindSchoolEntryNoCase(const std::string& name);
    const SchoolEntry* EntryAt(int index) const;
    // Releases everything, then opens the file; false when it is missing or
    // cannot be read.
    bool LoadFile(const std::string& path);
    // Makes the Schule at position of the open document current when it has
    // exactly the name, else the first of the name; releases all when none.
    IXMLSchuleType SelectSchule(const std::string& name, int position);
    std::string ClassFolder(const std::string& className) const;
    std::string ExchangeDir(const std::string& configured, const std::string& defaultDir);
    bool SaveLocked();
    // Callers of Scope hold m_Lock.
    SettingScope Scope() const;

    CCheckedRecursiveMutex m_Lock{lockcheck::Place::SchoolFile};  // guards every field below
    IXMLRootType m_Document;
    IXMLSchuleType m_Schule;
    IXMLKlasseType m_Klasse;
    std::vector<SchoolEntry> m_Schulen;
};

// The program's one instance; created by the start-up of each program.
extern TKemXml* glbKemXml;
