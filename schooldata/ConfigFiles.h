#pragma once
// The two configuration documents outside the school files: the per-program
// settings (ApplicationConfigXML, one per program file, in the data folder)
// and the system configuration (SystemConfigXML, one per machine; teacher
// console only). Settings are child elements of the Config element, read and
// written by path (XmlTools.h) on GetConfigNode() or GetSystemConfigNode().
//
// Every write replaces the file whole and safely (a temporary file renamed
// over it); a file that fails to parse is kept as "<name>.bad" before it is
// replaced. Both programs may have the same file open: the last writer wins.

#include "schooldata/XmlTypes.h"

#include <string>

// The documents; empty while not loaded. Replaced only by the loaders, which
// run during start-up; use GetConfigNode / GetSystemConfigNode or the copies
// below from other threads.
extern IXMLRootType glbApplicationConfigRoot;
extern IXMLRootType glbSystemConfigRoot;
IXMLRootType ApplicationConfigRoot();
IXMLRootType SystemConfigRoot();

// The error texts of the loaders; the path goes between the parts.
inline constexpr const char* kConfigNotCreatedBegin = "Die Konfiguration\r\n'";
inline constexpr const char* kSystemConfigNotCreatedBegin = "Die Systemkonfiguration\r\n'";
inline constexpr const char* kNotCreatedEnd =
    "'\r\nkonnte nicht erstellt werden.\r\nEventuell haben Sie keine Berechtigung zum schreiben in das "
    "Verzeichnis.\r\nDas Programm wird beendet.";
inline constexpr const char* kNotLoadedEnd =
    "'\r\nkonnte nicht geladen werden.\r\nEventuell haben Sie keine Berechtigung oder die Datei ist "
    "fehlerhaft.\r\nBerichtigen Sie den Zustand.\r\nAnschließend können Sie das Programm neu starten.\r\nDas "
    "Programm wird beendet.";

// Writes the template (kXmlDefaultConfigTemplate) to path, making its folder
// first. True when the whole template was written.
bool WriteDefaultConfig(const std::string& path);
bool CreateApplicationConfig();
bool CreateSystemConfig();

// Loads the per-program settings once (true at once when loaded). With create,
// or when the file is missing, the template is written first. Unless silent,
// failures are shown in error boxes.
bool LoadConfig(bool create, bool silent);
// Loads the system configuration again, creating it from the template when it
// is missing. A damaged one is never replaced: both documents are dropped,
// the error is shown and false returned.
bool LoadSystemConfig();
// The teacher console's start-up: the per-program settings (a missing or
// damaged document silently replaced by the template), then the system
// configuration.
bool LoadConfigs();

bool SaveConfig();
bool SaveSystemConfig();

// The Config element of each document (created when missing); empty when the
// document is not loaded.
IXMLNode GetConfigNode();
IXMLNode GetSystemConfigNode();

// Drops both documents without saving (program end and tests).
void ReleaseConfigs();
