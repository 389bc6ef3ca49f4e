#pragma once
// The main window's own texts, sizes and setting keys, byte for byte as the
// teachers know them.

inline constexpr const char* kProgramTitle = "ORV-Vandel 2019";
inline constexpr const char* kBaseCaptionPrefix = "ORV-Vandel 2019 - ";
inline constexpr const char* kKvCaption = "Kalvik";
inline constexpr const char* kExamCaption = "Klausurmodus ";
inline constexpr const char* kDesignCaption = "Klasse";

inline constexpr const char* kConfigErrorCaption = "Konfigurationsfehler";
inline constexpr const char* kNoSchoolQuestion =
    "Es sind keine Schule eingerichtet.\r\nWollen Sie jetzt eine Schule einrichten?\r\n";
inline constexpr const char* kNoSchoolEnd = "Es wurde keine Schule eingerichtet.\r\nDas Programm wird beendet.";
inline constexpr const char* kNoClassQuestion =
    "Es ist keine Klasse eingerichtet.\r\nWollen Sie jetzt eine Klasse einrichten?\r\n";
inline constexpr const char* kSchoolNotLoadedBegin = "Schule '";
inline constexpr const char* kClassNotLoadedBegin = "Klasse/Kurs '";
inline constexpr const char* kChoiceNotLoadedEnd = "' konnte nicht geladen werden.";
inline constexpr const char* kNoComputersConfigured = "Es sind keine Computer konfiguriert.";
inline constexpr const char* kNoComputerChosen = "Es wurde kein Computer ausgewählt.";
inline constexpr const char* kEndSessionQuestion = "Wollen Sie die aktuelle Sitzung beenden?";

inline constexpr const char* kChooseSchoolStatus = "Mit Doppelklick Schule auswählen...";
inline constexpr const char* kChooseSchoolHeader =
    "<FONT SIZE=\"+2\"><CENTER><b>Schule auswählen</b></CENTER></FONT>";
inline constexpr const char* kChooseClassStatus = "Mit Doppelklick Klasse oder Kurs auswählen...";
inline constexpr const char* kChooseClassHeader =
    "<FONT SIZE=\"+2\"><CENTER><b>Klasse/Kurs auswählen</b></CENTER></FONT>";
inline constexpr const char* kParentItem = "..";
inline constexpr const char* kLockStatus = "PC Sperren einstellen";
// The status line when the student server refuses connections from an
// address: the first text, the address, the second.
inline constexpr const char* kConnectionsRefusedBegin = "Zu viele Verbindungen von ";
inline constexpr const char* kConnectionsRefusedEnd = ": weitere werden abgewiesen.";

inline constexpr const char* kBackQuit = "Beenden";
inline constexpr const char* kBackReturn = "Zurück";
inline constexpr const char* kBarRestore = "Maximieren";

// Row 0 of a class session.
inline constexpr const char* kAllRowName = "Alle";
inline constexpr const char* kAllRowComputer = "Computer";

// The exchange share as a class session starts.
inline constexpr const char* kShareLinkName = "OrvVandelTausch.lnk";
inline constexpr const char* kShareName = "OrvVandelTausch";

// Images of the choice list.
inline constexpr int kSchoolImage = 0;
inline constexpr int kClassImage = 1;
inline constexpr int kParentImage = 3;

// Window sizes of the full window.
inline constexpr int kDesignClientWidth = 499;
inline constexpr int kDesignClientHeight = 727;
inline constexpr int kMinimumWidth = 460;
inline constexpr int kMinimumHeight = 300;
inline constexpr int kStartDelayMs = 100;
inline constexpr int kDefaultBarButtonSize = 32;
inline constexpr int kSmallIconSize = 24;
inline constexpr int kLargeIconSize = 32;

// Lock type released for everybody when a session ends: the PC screen.
inline constexpr int kScreenLockType = 1;

