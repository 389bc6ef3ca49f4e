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
