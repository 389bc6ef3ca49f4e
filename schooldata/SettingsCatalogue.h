#pragma once
// Every setting that the programs keep in their XML documents, in one table:
// the document that holds it, its element path there, its type, its default
// and where it falls back when its own element does not decide. Code that
// reads or writes a setting goes through its entry (settings::AdvertisePort),
// and the dialogs that edit settings bind to entries by name
// (FindSetting("Klasse/PcProtect")).
//
// Documents and the element each setting's path starts at:
//   System  the system configuration's Config element (GetSystemConfigNode)
//   Local   the per-program settings' Config element (GetConfigNode)
//   Klasse  the current class element of the open school file
//   Schule  the current school element of the open school file
//   Room    a room element of the system configuration (FindRoomNode)
// A name is the document's tag, "/" and the path: "Klasse/Config/TfK/Server".
//
// Fallbacks. A chain is walked from the setting along each entry's fallback;
// a place whose element is empty (no current class, no document loaded) is
// passed over. A Bool or Int is decided by the first place whose element
// exists, even an empty one (which reads false or the default); a Text by the
// first place with a non-empty value. The last place of the chain reads with
// its own default. Writes go to the setting's own document only.
//
// Values are stored as element text: Bool "1"/"0" (read true also from "on",
// "ein", "an", "j", "ja", "y", "yes"), Int as decimal text.

#include "schooldata/XmlNode.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

enum class SettingDocument { System, Local, Klasse, Schule, Room };
enum class SettingType { Bool, Int, Text };

struct Setting {
    std::string_view name;      // tag of the document + "/" + path
    SettingDocument document;
    std::string_view path;      // element path below the document's element
    SettingType type;
    std::string_view defaultValue;  // in stored form
    std::string_view fallback;  // name of the next place, "" for none
};

// clang-format off
inline constexpr Setting kSettingCatalogue[] = {
    // The system configuration: network, screen broadcast, room, Kv bar and
    // the default locks of every class.
    {"System/AdvertiseIP",        SettingDocument::System, "AdvertiseIP",        SettingType::Text, "255.255.255.255", ""},
    {"System/AdvertisePort",      SettingDocument::System, "AdvertisePort",      SettingType::Int,  "4875",  ""},
    {"System/AdvertiseTimeout",   SettingDocument::System, "AdvertiseTimeout",   SettingType::Int,  "10000", ""},
    {"System/TcpCtrlServerPort",  SettingDocument::System, "TcpCtrlServerPort",  SettingType::Int,  "4875",  ""},
    {"System/TcpPingTimeout",     SettingDocument::System, "TcpPingTimeout",     SettingType::Int,  "30",    ""},
    {"System/ScreenStreamIP",     SettingDocument::System, "ScreenStreamIP",     SettingType::Text, "255.255.255.255", ""},
    {"System/ScreenStreamPort",   SettingDocument::System, "ScreenStreamPort",   SettingType::Int,  "3865",  ""},
    // The room of this PC; its readers default to the room found at start.
    {"System/Raum",               SettingDocument::System, "Raum",               SettingType::Text, "",      ""},
    {"System/KvPosX",             SettingDocument::System, "KvPosX",             SettingType::Int,  "10",    ""},
    {"System/KvPosY",             SettingDocument::System, "KvPosY",             SettingType::Int,  "10",    ""},
    {"System/KvSize",             SettingDocument::System, "KvSize",             SettingType::Int,  "32",    ""},
    {"System/KvDirection",        SettingDocument::System, "KvDirection",        SettingType::Int,  "0",     ""},
    {"System/PcProtect",          SettingDocument::System, "PcProtect",          SettingType::Bool, "0",     ""},
    {"System/PrinterProtect",     SettingDocument::System, "PrinterProtect",     SettingType::Bool, "0",     ""},
    {"System/SoundProtect",       SettingDocument::System, "SoundProtect",       SettingType::Bool, "0",     ""},
    {"System/CDRomProtect",       SettingDocument::System, "CDRomProtect",       SettingType::Bool, "0",     ""},
    {"System/USBProtect",         SettingDocument::System, "USBProtect",         SettingType::Bool, "0",     ""},
    {"System/InetProtect",        SettingDocument::System, "InetProtect",        SettingType::Bool, "0",     ""},

    // The per-program settings: folders, program-wide defaults of the class
    // settings, the look of the windows and their places.
    {"Local/NetShareDir",         SettingDocument::Local,  "NetShareDir",        SettingType::Text, "",      ""},
    {"Local/UseWebWeaver",        SettingDocument::Local,  "UseWebWeaver",       SettingType::Bool, "0",     ""},
    {"Local/WebWeaverServer",     SettingDocument::Local,  "WebWeaverServer",    SettingType::Text, "",      ""},
    {"Local/WebWeaverUser",       SettingDocument::Local,  "WebWeaverUser",      SettingType::Text, "",      ""},
    {"Local/UseTfK",              SettingDocument::Local,  "UseTfK",             SettingType::Bool, "0",     ""},
    {"Local/TfKServer",           SettingDocument::Local,  "TfKServer",          SettingType::Text, "",      ""},
    {"Local/AutoAskName",         SettingDocument::Local,  "AutoAskName",        SettingType::Bool, "0",     ""},
    {"Local/NoSplashScreen",      SettingDocument::Local,  "NoSplashScreen",     SettingType::Bool, "0",     ""},
    // 0 small icons, 1 medium icons, 2 large icons, 3 list.
    {"Local/ClassStyle",          SettingDocument::Local,  "ClassStyle",         SettingType::Int,  "1",     ""},
    {"Local/SmallUserIcons",      SettingDocument::Local,  "SmallUserIcons",     SettingType::Bool, "0",     ""},
    // 0 full name, 1 short name, 2 surname only; the key is spelt as stored.
    {"Local/SchowNames",          SettingDocument::Local,  "SchowNames",         SettingType::Int,  "0",     ""},
    {"Local/FollowLinks",         SettingDocument::Local,  "FollowLinks",        SettingType::Bool, "0",     ""},
    {"Local/UseFilesSubDirs",     SettingDocument::Local,  "UseFilesSubDirs",    SettingType::Bool, "0",     ""},
    // Written when the main window closes, never read back.
    {"Local/LastPosX",            SettingDocument::Local,  "LastPosX",           SettingType::Int,  "0",     ""},
    {"Local/LastPosY",            SettingDocument::Local,  "LastPosY",           SettingType::Int,  "0",     ""},
    {"Local/LastWidth",           SettingDocument::Local,  "LastWidth",          SettingType::Int,  "0",     ""},
    {"Local/LastHeight",          SettingDocument::Local,  "LastHeight",         SettingType::Int,  "0",     ""},
    // Written when the lock bar grows back to the full window, never read.
    {"Local/KvModePosX",          SettingDocument::Local,  "KvModePosX",         SettingType::Int,  "0",     ""},
    {"Local/KvModePosY",          SettingDocument::Local,  "KvModePosY",         SettingType::Int,  "0",     ""},
    {"Local/KvModeSize",          SettingDocument::Local,  "KvModeSize",         SettingType::Int,  "0",     ""},
    {"Local/KvModeDirection",     SettingDocument::Local,  "KvModeDirection",    SettingType::Int,  "0",     ""},
    {"Local/ScreenShowX",         SettingDocument::Local,  "ScreenShowX",        SettingType::Int,  "0",     ""},
    {"Local/ScreenShowY",         SettingDocument::Local,  "ScreenShowY",        SettingType::Int,  "0",     ""},
    {"Local/ScreenShowW",         SettingDocument::Local,  "ScreenShowW",        SettingType::Int,  "320",   ""},
    {"Local/ScreenShowH",         SettingDocument::Local,  "ScreenShowH",        SettingType::Int,  "240",   ""},
    {"Local/ScreenShowInterval",  SettingDocument::Local,  "ScreenShowInterval", SettingType::Int,  "3000",  ""},
    {"Local/MosaikShowX",         SettingDocument::Local,  "MosaikShowX",        SettingType::Int,  "0",     ""},
    {"Local/MosaikShowY",         SettingDocument::Local,  "MosaikShowY",        SettingType::Int,  "0",     ""},
    {"Local/MosaikShowW",         SettingDocument::Local,  "MosaikShowW",        SettingType::Int,  "640",   ""},
    {"Local/MosaikShowH",         SettingDocument::Local,  "MosaikShowH",        SettingType::Int,  "480",   ""},

    // A school's defaults for its classes.
    {"Schule/Config/UseWebWeaver",      SettingDocument::Schule, "Config/UseWebWeaver",      SettingType::Bool, "0", "Local/UseWebWeaver"},
    {"Schule/Config/WebWeaver/Server",  SettingDocument::Schule, "Config/WebWeaver/Server",  SettingType::Text, "",  "Local/WebWeaverServer"},
    {"Schule/Config/WebWeaver/User",    SettingDocument::Schule, "Config/WebWeaver/User",    SettingType::Text, "",  "Local/WebWeaverUser"},
    {"Schule/Config/UseTfK",            SettingDocument::Schule, "Config/UseTfK",            SettingType::Bool, "0", "Local/UseTfK"},
    {"Schule/Config/TfK/Server",        SettingDocument::Schule, "Config/TfK/Server",        SettingType::Text, "",  "Local/TfKServer"},

    // A class's settings.
    {"Klasse/Config/UseWebWeaver",      SettingDocument::Klasse, "Config/UseWebWeaver",      SettingType::Bool, "0", "Schule/Config/UseWebWeaver"},
    {"Klasse/Config/WebWeaver/Server",  SettingDocument::Klasse, "Config/WebWeaver/Server",  SettingType::Text, "",  "Schule/Config/WebWeaver/Server"},
    {"Klasse/Config/WebWeaver/User",    SettingDocument::Klasse, "Config/WebWeaver/User",    SettingType::Text, "",  "Schule/Config/WebWeaver/User"},
    {"Klasse/Config/WebWeaver/Path",    SettingDocument::Klasse, "Config/WebWeaver/Path",    SettingType::Text, "",  ""},
    {"Klasse/Config/UseTfK",            SettingDocument::Klasse, "Config/UseTfK",            SettingType::Bool, "0", "Schule/Config/UseTfK"},
    {"Klasse/Config/TfK/Server",        SettingDocument::Klasse, "Config/TfK/Server",        SettingType::Text, "",  "Schule/Config/TfK/Server"},
    {"Klasse/PcProtect",                SettingDocument::Klasse, "PcProtect",                SettingType::Bool, "0", "System/PcProtect"},
    {"Klasse/PrinterProtect",           SettingDocument::Klasse, "PrinterProtect",           SettingType::Bool, "0", "System/PrinterProtect"},
    {"Klasse/SoundProtect",             SettingDocument::Klasse, "SoundProtect",             SettingType::Bool, "0", "System/SoundProtect"},
    {"Klasse/CDRomProtect",             SettingDocument::Klasse, "CDRomProtect",             SettingType::Bool, "0", "System/CDRomProtect"},
    {"Klasse/USBProtect",               SettingDocument::Klasse, "USBProtect",               SettingType::Bool, "0", "System/USBProtect"},
    {"Klasse/InetProtect",              SettingDocument::Klasse, "InetProtect",              SettingType::Bool, "0", "System/InetProtect"},
    {"Klasse/UseProtect",               SettingDocument::Klasse, "UseProtect",               SettingType::Bool, "0", ""},
    {"Klasse/AutoAskName",              SettingDocument::Klasse, "AutoAskName",              SettingType::Bool, "0", "Local/AutoAskName"},

    // A room of the system configuration.
    {"Room/Selection",            SettingDocument::Room,   "Selection",          SettingType::Int,  "0",     ""},
    // "0" is what the computer chooser takes for "no comment".
    {"Room/Comment",              SettingDocument::Room,   "Comment",            SettingType::Text, "0",     ""},
};
// clang-format on

// The tag that starts the names of a document's settings.
constexpr std::string_view SettingDocumentTag(SettingDocument document) {
    switch (document) {
        case SettingDocument::System: return "System";
        case SettingDocument::Local: return "Local";
        case SettingDocument::Klasse: return "Klasse";
        case SettingDocument::Schule: return "Schule";
        case SettingDocument::Room: return "Room";
    }
    return "";
}

// The index of a name in the table, kNoSetting when there is none. (Indexes,
// not pointers, so that the table can be checked while compiling with the
// undefined-behaviour sanitizer, whose null checks GCC cannot evaluate then.)
inline constexpr size_t kNoSetting = static_cast<size_t>(-1);
constexpr size_t SettingIndex(std::string_view name) {
    for (size_t i = 0; i < std::size(kSettingCatalogue); ++i) {
        if (kSettingCatalogue[i].name == name) return i;
    }
    return kNoSetting;
}

// The default of an Int setting as a number, for code that starts from it.
constexpr int32_t SettingDefaultInt(const Setting& setting) {
    int32_t value = 0;
    for (char c : setting.defaultValue) value = value * 10 + (c - '0');
    return value;
}

// The entry of a name that must exist; a wrong name does not compile.
consteval const Setting& CataloguedSetting(std::string_view name) {
    const size_t index = SettingIndex(name);
    if (index == kNoSetting) throw "no such setting in the catalogue";
    return kSettingCatalogue[index];
}

// The entries by the names that code uses.
namespace settings {
inline constexpr const Setting& AdvertiseIP = CataloguedSetting("System/AdvertiseIP");
inline constexpr const Setting& AdvertisePort = CataloguedSetting("System/AdvertisePort");
inline constexpr const Setting& AdvertiseTimeout = CataloguedSetting("System/AdvertiseTimeout");
inline constexpr const Setting& TcpCtrlServerPort = CataloguedSetting("System/TcpCtrlServerPort");
inline constexpr const Setting& TcpPingTimeout = CataloguedSetting("System/TcpPingTimeout");
inline constexpr const Setting& ScreenStreamIP = CataloguedSetting("System/ScreenStreamIP");
inline constexpr const Setting& ScreenStreamPort = CataloguedSetting("System/ScreenStreamPort");
inline constexpr const Setting& Raum = CataloguedSetting("System/Raum");
inline constexpr const Setting& KvPosX = CataloguedSetting("System/KvPosX");
inline constexpr const Setting& KvPosY = CataloguedSetting("System/KvPosY");
inline constexpr const Setting& KvSize = CataloguedSetting("System/KvSize");
inline constexpr const Setting& KvDirection = CataloguedSetting("System/KvDirection");

inline constexpr const Setting& NetShareDir = CataloguedSetting("Local/NetShareDir");
inline constexpr const Setting& UseWebWeaver = CataloguedSetting("Local/UseWebWeaver");
inline constexpr const Setting& WebWeaverServer = CataloguedSetting("Local/WebWeaverServer");
inline constexpr const Setting& WebWeaverUser = CataloguedSetting("Local/WebWeaverUser");
inline constexpr const Setting& UseTfK = CataloguedSetting("Local/UseTfK");
inline constexpr const Setting& TfKServer = CataloguedSetting("Local/TfKServer");
inline constexpr const Setting& AutoAskName = CataloguedSetting("Local/AutoAskName");
inline constexpr const Setting& NoSplashScreen = CataloguedSetting("Local/NoSplashScreen");
inline constexpr const Setting& ClassStyle = CataloguedSetting("Local/ClassStyle");
inline constexpr const Setting& SmallUserIcons = CataloguedSetting("Local/SmallUserIcons");
inline constexpr const Setting& SchowNames = CataloguedSetting("Local/SchowNames");
inline constexpr const Setting& FollowLinks = CataloguedSetting("Local/FollowLinks");
inline constexpr const Setting& UseFilesSubDirs = CataloguedSetting("Local/UseFilesSubDirs");
inline constexpr const Setting& LastPosX = CataloguedSetting("Local/LastPosX");
inline constexpr const Setting& LastPosY = CataloguedSetting("Local/LastPosY");
inline constexpr const Setting& LastWidth = CataloguedSetting("Local/LastWidth");
inline constexpr const Setting& LastHeight = CataloguedSetting("Local/LastHeight");
inline constexpr const Setting& KvModePosX = CataloguedSetting("Local/KvModePosX");
inline constexpr const Setting& KvModePosY = CataloguedSetting("Local/KvModePosY");
inline constexpr const Setting& KvModeSize = CataloguedSetting("Local/KvModeSize");
inline constexpr const Setting& KvModeDirection = CataloguedSetting("Local/KvModeDirection");
inline constexpr const Setting& ScreenShowX = CataloguedSetting("Local/ScreenShowX");
inline constexpr const Setting& ScreenShowY = CataloguedSetting("Local/ScreenShowY");
inline constexpr const Setting& ScreenShowW = CataloguedSetting("Local/ScreenShowW");
inline constexpr const Setting& ScreenShowH = CataloguedSetting("Local/ScreenShowH");
inline constexpr const Setting& ScreenShowInterval = CataloguedSetting("Local/ScreenShowInterval");
inline constexpr const Setting& MosaikShowX = CataloguedSetting("Local/MosaikShowX");
inline constexpr const Setting& MosaikShowY = CataloguedSetting("Local/MosaikShowY");
inline constexpr const Setting& MosaikShowW = CataloguedSetting("Local/MosaikShowW");
inline constexpr const Setting& MosaikShowH = CataloguedSetting("Local/MosaikShowH");

inline constexpr const Setting& SchoolUseWebWeaver = CataloguedSetting("Schule/Config/UseWebWeaver");
inline constexpr const Setting& SchoolWebWeaverServer = CataloguedSetting("Schule/Config/WebWeaver/Server");
inline constexpr const Setting& SchoolWebWeaverUser = CataloguedSetting("Schule/Config/WebWeaver/User");
inline constexpr const Setting& SchoolUseTfK = CataloguedSetting("Schule/Config/UseTfK");
inline constexpr const Setting& SchoolTfKServer = CataloguedSetting("Schule/Config/TfK/Server");

inline constexpr const Setting& ClassUseWebWeaver = CataloguedSetting("Klasse/Config/UseWebWeaver");
inline constexpr const Setting& ClassWebWeaverServer = CataloguedSetting("Klasse/Config/WebWeaver/Server");
inline constexpr const Setting& ClassWebWeaverUser = CataloguedSetting("Klasse/Config/WebWeaver/User");
inline constexpr const Setting& ClassWebWeaverPath = CataloguedSetting("Klasse/Config/WebWeaver/Path");
inline constexpr const Setting& ClassUseTfK = CataloguedSetting("Klasse/Config/UseTfK");
inline constexpr const Setting& ClassTfKServer = CataloguedSetting("Klasse/Config/TfK/Server");
inline constexpr const Setting& ClassUseProtect = CataloguedSetting("Klasse/UseProtect");
inline constexpr const Setting& ClassAutoAskName = CataloguedSetting("Klasse/AutoAskName");

inline constexpr const Setting& RoomSelection = CataloguedSetting("Room/Selection");
inline constexpr const Setting& RoomComment = CataloguedSetting("Room/Comment");
}  // namespace settings

// The default lock of lock type 1 (PC screen) to 6 (internet): the class's
// setting ("Klasse/PcProtect" ...) and the system configuration's
// ("System/PcProtect" ...). Null for any other type.
const Setting* ClassLockSetting(int lockType);
const Setting* SystemLockSetting(int lockType);

// The elements that the settings of a class, a school and a room start at; an
// empty element passes its place over. System and Local settings need none:
// they are read from the loaded configuration documents.
struct SettingScope {
    IXMLNode klasse;
    IXMLNode schule;
    IXMLNode room;
};

std::span<const Setting> SettingCatalogue();
// The entry of a name, null when there is none.
const Setting* FindSetting(std::string_view name);
// The entry that a setting falls back to, null at the end of its chain.
const Setting* FallbackOf(const Setting& setting);

// The element a document's settings start at; empty when not loaded or not
// in scope.
IXMLNode SettingsElement(SettingDocument document, const SettingScope& scope = {});

// Whether the setting's own element exists (its fallbacks are not asked).
bool SettingExists(const Setting& setting, const SettingScope& scope = {});

// The value after the fallback rules above. The type of the entry is not
// enforced: a Text read of an Int setting gives its stored text.
bool ReadSettingBool(const Setting& setting, const SettingScope& scope = {});
int32_t ReadSettingInt(const Setting& setting, const SettingScope& scope = {});
std::string ReadSettingText(const Setting& setting, const SettingScope& scope = {});
// The same with a default known only at run time in place of the one of the
// chain's last place.
std::string ReadSettingTextOr(const Setting& setting, std::string_view defaultValue, const SettingScope& scope = {});

// Writes the setting's own element, creating it and its parents; nothing
// when its document's element is empty.
void WriteSettingBool(const Setting& setting, bool value, const SettingScope& scope = {});
void WriteSettingInt(const Setting& setting, int32_t value, const SettingScope& scope = {});
void WriteSettingText(const Setting& setting, std::string_view value, const SettingScope& scope = {});

// Whether the table holds together: unique names made of tag and path,
// fallbacks that exist, have the same type and end, defaults of the right
// form. Checked when the program is compiled.
constexpr bool SettingCatalogueIsConsistent() {
    const size_t count = std::size(kSettingCatalogue);
    for (size_t i = 0; i < count; ++i) {
        const Setting& s = kSettingCatalogue[i];
        const std::string_view tag = SettingDocumentTag(s.document);
        if (s.name.size() != tag.size() + 1 + s.path.size() || s.name.substr(0, tag.size()) != tag ||
            s.name[tag.size()] != '/' || s.name.substr(tag.size() + 1) != s.path || s.path.empty())
            return false;
        for (size_t j = i + 1; j < count; ++j) {
            if (kSettingCatalogue[j].name == s.name) return false;
        }
        if (s.type == SettingType::Bool && s.defaultValue != "0" && s.defaultValue != "1") return false;
        if (s.type == SettingType::Int) {
            if (s.defaultValue.empty()) return false;
            for (char c : s.defaultValue) {
                if (c < '0' || c > '9') return false;
            }
        }
        std::string_view fallback = s.fallback;
        for (size_t steps = 0; !fallback.empty(); ++steps) {
            const size_t next = SettingIndex(fallback);
            if (next == kNoSetting || kSettingCatalogue[next].type != s.type || steps >= count) return false;
            fallback = kSettingCatalogue[next].fallback;
        }
    }
    return true;
}
static_assert(SettingCatalogueIsConsistent(), "the settings catalogue does not hold together");
