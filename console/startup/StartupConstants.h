#pragma once
// The teacher console's start-up and shut-down: names, texts, waits and exit
// codes in one place.

#include <cstdint>

// Exit codes of a start-up that cannot go on; every other end returns 0.
inline constexpr int kExitConfigsNotLoaded = 4;
inline constexpr int kExitStationImportFailed = 5;
inline constexpr int kExitDefaultSchoolFailed = 6;

inline constexpr const char* kApplicationTitle = "ORV-Vandel 2019 Lehrer";
inline constexpr const char* kSplashModeWord = "Lehrer";

// A program started under a name holding this text (any case) runs the
// compact Kv mode: an "OrvKv" link to the console.
inline constexpr const char* kKvProgramNamePart = "orvkv";
// The student program that must not run beside the console on one PC. The
// leading "/" makes the match take the whole file name, so that a program
// whose name merely ends in it is left alone.
inline constexpr const char* kStudentProgramName = "/orvvandelS";
inline constexpr uint32_t kStudentProgramEndWaitMs = 1000;

// Program INI file, section "OrvStation".
inline constexpr const char* kStationSection = "OrvStation";
inline constexpr const char* kStationEnabledKey = "Enabled";
inline constexpr const char* kStationImportFileKey = "ImportFile";
inline constexpr const char* kStationFolder = "%LOGONSERVER%\\orv_freigabe\\ORV-Station\\Config\\";
inline constexpr const char* kStationDefaultImportFile = "JolImport.ini";

// Log texts.
inline constexpr const char* kLogMainStart = "WinMain Start";
inline constexpr const char* kLogInstallerActive = "ORV-Install active - application exit";
inline constexpr const char* kLogConsoleActive = "JOL L active - application exit";
inline constexpr const char* kLogStudentActive = "JOL S active - deactivate JOL S";
inline constexpr const char* kLogInitKv = "Init KV";
inline constexpr const char* kLogInitFull = "Init JOL";
inline constexpr const char* kLogCheckSchools = "InitServer: CheckSchulen";

// Boxes.
inline constexpr const char* kKvOnlyCaption = "Warnung";
inline constexpr const char* kKvOnlyText =
    "JOL wurde in der Registry deaktiviert.\r\nRufen Sie OrvKv.exe auf, um die Kalvik zu starten.\r\n";
// OK button, warning icon, system-modal, set-foreground.
inline constexpr unsigned kKvOnlyBoxFlags = 0x11030;
inline constexpr const char* kImportFileMissingFormat = "Importdatei\r\n '%s'\r\nnicht gefunden.\r\n";
inline constexpr const char* kNoStationComputersFormat =
    "Es wurden keine Computer für diesen Raum in\r\n '%s'\r\n gefunden.\r\n";
inline constexpr const char* kDefaultSchoolFailedBegin = "Die Konfiguration\r\n'";
inline constexpr const char* kDefaultSchoolFailedEnd =
    "'\r\nkonnte nicht erstellt werden.\r\nEventuell fehlen Ihnen die Berechtigungen.\r\nBerichtigen Sie den "
    "Zustand.\r\nAnschließend können Sie das Programm neu starten.\r\nDas Programm wird beendet.";

// Splash progress texts.
inline constexpr const char* kProgressInit = "Initialisiere ORV-Vandel...";
inline constexpr const char* kProgressDataDir = "Initialisiere Datenverzeichnis...";
inline constexpr const char* kProgressConfig = "Lade Systemkonfiguration...";
inline constexpr const char* kProgressCreateSchool = "Erstelle Schule...";

// The least time each start-up step keeps the splash on the screen, so that
// its text can be read.
inline constexpr uint64_t kSplashStepMs = 300;
inline constexpr uint64_t kSplashCreateSchoolMs = 1000;
inline constexpr uint64_t kSplashLastStepMs = 500;

// The default school: folder, class and file.
inline constexpr const char* kDefaultSchoolFolder = "Schule";
inline constexpr const char* kDefaultClassFolder = "Klasse";
inline constexpr const char* kDefaultSchoolTemplate =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
    "<Root>\r\n"
    "<Data>\r\n"
    "<Schulen>\r\n"
    "<Schule name=\"Schule\">\r\n"
    "<Info>automatisch generierte Schule</Info>\r\n"
    "<Klassen>\r\n"
    "<Klasse name=\"Klasse\">\r\n"
    "<Info>automatisch generierte Klasse</Info>\r\n"
    "<Austeilen1/>\r\n"
    "<Austeilen2/>\r\n"
    "<Zurueckgeben/>\r\n"
    "<Einsammeln/>\r\n"
    "<Share/>\r\n"
    "</Klasse>\r\n"
    "</Klassen>\r\n"
    "</Schule>\r\n"
    "</Schulen>\r\n"
    "</Data>\r\n"
    "</Root>\r\n";
