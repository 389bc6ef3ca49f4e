/*
 * UTF-8 captions and messages for the computer chooser, the room configuration dialog and the
 * log-in. The dialogs shown convert them with QString::fromUtf8, so any non-ASCII characters must
 * stay UTF-8 encoded.
 */
#pragma once
// Captions and messages of the console's small dialogs, as the teachers know
// them.

// Computer chooser.
inline constexpr const char* kChoosePcCaption = "Computerliste";
// The leading and trailing spaces pad the text inside the group box frame.
inline constexpr const char* kChoosePcGroup = " Computer Auswählen ";
inline constexpr const char* kMarkPcsText = "Alle auswählen";
inline constexpr const char* kUnmarkPcsText = "Alle abwählen";
inline constexpr const char* kLoadPcsText = "Liste laden...";
inline constexpr const char* kSavePcsText = "Liste speichern...";
inline constexpr const char* kTakePcsText = "Liste übernehmen";
inline constexpr const char* kPcListReadError = "Die Datei konnte nicht gelesen werden.";
inline constexpr const char* kPcListSaveError = "Die Datei konnte nicht gespeichert werden.";

// Room configuration.
inline constexpr const char* kRoomConfigCaption = "Raumkonfiguration";
inline constexpr const char* kComputerNameLabel = "Computername";
inline constexpr const char* kAddComputerText = "Hinzufügen";
inline constexpr const char* kRoomMembersGroup = "Teilnehmer (Computer)";
inline constexpr const char* kDynGroupText = "PC's dynamisch auswählen";
inline constexpr const char* kDeleteComputerText = "Löschen";
inline constexpr const char* kImportText = "Import...";
inline constexpr const char* kExitText = "Beenden";
// Qt filter syntax, with ";;" between entries; the first entry is the one preselected.
inline constexpr const char* kImportFilter = "CSV-Datei (*.csv);;INI-Datei (*.ini)";
// The suffix is given without a dot, as Qt's default suffix expects.
inline constexpr const char* kImportSuffix = "csv";
inline constexpr const char* kImportReadError = "Die Datei konnte nicht gelesen werden.";
inline constexpr const char* kOutOfMemory = "Nicht genug Speicher vorhanden.";
// The \r\n breaks the message into two lines.
inline constexpr const char* kNoComputersImported =
    "Diesem Lehrer-PC wurden keine Schüler-PC's zugewiesen.\r\nEs wurde kein PC importiert.";
// These texts hold printf-style placeholders, one %s and one %d, which must be kept when the
// wording changes.
inline constexpr const char* kOneComputerImported = "Ein PC (%s) importiert.";
inline constexpr const char* kComputersImported = "%d PC's importiert.";
inline constexpr const char* kWarningCaption = "Warnung";
inline constexpr const char* kInformationCaption = "Information";
inline constexpr const char* kErrorCaptionText = "Fehler";

// Start-up log-in.
inline constexpr const char* kLoginCaption = "Login";
inline constexpr const char* kPasswordLabel = "Passwort";
inline constexpr const char* kLoginButton = "Login";
inline constexpr const char* kLoginSplashText = "Login...";
