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
// object's lock for its own duration. The returned element handles stay valid
// (see XmlNode.h) even after the document is released or the element deleted.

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
    // names are looked up without regard to case.
    bool ScanSchulen();
    int GetSchuleCount();
    std::string GetSchuleName(int index);
    bool LoadSchuleFile(const std::string& name);
    // Makes the school with exactly this name current; empty when none.
    IXMLSchuleType GetSchule(const std::string& name);
    // The open school file's folder with a trailing "/"; "" without one.
    std::string GetSchuleDir();

    // Classes of the current school; names compare exactly.
    int GetKlasseCount();
    std::string GetKlasseName(int index);
    IXMLKlasseType FindKlasse(const std::string& name);
    bool SelectKlasse(const std::string& name);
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

    // The open document and the current school and class; empty when none.
    IXMLRootType Document();
    IXMLSchuleType CurrentSchule();
    IXMLKlasseType CurrentKlasse();

private:
    struct SchoolEntry {
        std::string name;
        std::string path;  // of its Schule.xml
    };

    void ReleaseAll();
    std::string ClassFolder(const std::string& className) const;
    std::string ExchangeDir(const std::string& configured, const std::string& defaultDir);
    bool SaveLocked();
    // Callers of Scope hold m_Lock.
    SettingScope Scope() const;
    bool ReadBool(const Setting& setting);
    std::string ReadText(const Setting& setting);
    void WriteBool(const Setting& setting, bool value);
    void SeedText(const Setting& setting, const std::string& value);

    std::recursive_mutex m_Lock;  // guards every field below
    IXMLRootType m_Document;
    IXMLSchuleType m_Schule;
    IXMLKlasseType m_Klasse;
    std::vector<SchoolEntry> m_Schulen;
};

// The program's one instance; created by the start-up of each program.
extern TKemXml* glbKemXml;
