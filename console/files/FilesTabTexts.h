#pragma once
// The files tab's own texts, byte for byte as the teachers know them.

inline constexpr const char* kFileActionCaptions[] = {"Austeilen", "Einsammeln", "Zurückgeben"};
inline constexpr const char* kClearLinesCaption = "Liste Löschen";
inline constexpr const char* kTransferStartCaption = "Transfer starten";
inline constexpr const char* kTransferCancelCaption = "Transfer abbrechen";
inline constexpr const char* kSelectMenuCaption = "&Auswählen";

// The two dialogs of the select menu.
inline constexpr const char* kOpenFilesTitle = "Dateien austeilen";
inline constexpr const char* kFolderDialogTitle = "Verzeichnis auswählen";
inline constexpr const char* kFolderDialogPrompt = "Bitte das Verzeichnis auswählen";

// Start checks and their outcomes.
inline constexpr const char* kNoStudentLoggedOn = "Es sind keine Schüler angemeldet.";
inline constexpr const char* kNoStudentSelected = "Es wurde kein Schüler ausgewählt.";
inline constexpr const char* kNoFilesChosen = "Es sind keine Dateien ausgewählt.";
inline constexpr const char* kPackageFailed = "Die Datei(en) konnten nicht zum Senden vorbereitet werden.";
inline constexpr const char* kNoRecipientReady = "Es ist kein Schüler zum Transfer bereit.";
inline constexpr const char* kNoReturnFolder = "Das Rückgabeverzeichnis (<Zurueckgeben>) ist nicht konfiguriert.";
inline constexpr const char* kNoReturnFiles = "Es sind keine Dateien zum \"Zurückgeben\" vorhanden.";
inline constexpr const char* kNoReturnRecipient =
    "Die Dateien können nicht zurückgegeben werden,\r\nda zur Zeit kein Empfänger angemeldet ist.";
inline constexpr const char* kCancelQuestion = "Wollen Sie die Übertragung wirklich abbrechen?";

// A transfer whose names the student PCs cannot receive (they take only
// Windows-1252 characters) is refused before anything is sent.
inline constexpr const char* kUnsendablePathBegin = "Der Pfad \"";
inline constexpr const char* kUnsendablePathEnd =
    "\" enthält Zeichen, die nicht zu den Schüler-PCs übertragen werden können.\r\n"
    "Bitte benennen Sie die Datei oder den Ordner um.";
inline constexpr const char* kUnsendableStudentBegin = "Der Name von \"";
inline constexpr const char* kUnsendableStudentEnd =
    "\" enthält Zeichen, die nicht zu den Schüler-PCs übertragen werden können.\r\n"
    "Bitte nehmen Sie den Schüler aus der Auswahl für den Dateitransfer.";

// Why a return file stays behind: its name cannot travel.
inline constexpr const char* kUnsendableReason =
    "enthält Zeichen, die nicht zu den Schüler-PCs übertragen werden können";

// The box at the end of a transfer that did not go as planned: the files
// that failed per student, the collected files stored under other names,
// the return files not sent, and what a cancel left undone.
inline constexpr const char* kReportFailedTitle = "Nicht übertragen:";
inline constexpr const char* kReportRenamedTitle = "Beim Einsammeln umbenannt:";
inline constexpr const char* kReportRefusedTitle = "Nicht gesendet:";
inline constexpr const char* kReportCancelledTitle = "Abgebrochen:";
inline constexpr const char* kReportNoListing = "(keine Dateiliste)";
inline constexpr const char* kReportRenameArrow = " → ";
inline constexpr const char* kReportIndent = "    ";
// "%u" is the number of entries that the report did not keep at all: more
// than a box can list.
inline constexpr const char* kReportDropped = "... und %u weitere (zu viele, nicht einzeln aufgeführt)";

// The wait windows of a start.
inline constexpr const char* kWaitDistribute = "Austeilen";
inline constexpr const char* kWaitReturn = "Zurückgeben";
inline constexpr const char* kWaitPacking = "Erstelle Transfer-Datei...";
inline constexpr const char* kWaitInitialising = "Initialisiere Transfer...";
inline constexpr int kWaitSeconds = 1;
inline constexpr int kWaitAnimation = 4;

// The lines of the distribution list.
inline constexpr const char* kLineFilePrefix = "Datei: ";
inline constexpr const char* kLineFolderPrefix = "Verz.: ";
