#pragma once
// Texts, captions and numbers of the WebWeaver store and the TIME for kids
// page, byte for byte as the teachers know them.

// The connect dialog. The caption's spelling is the one the teachers see.
inline constexpr const char* kConnectCaption = "WerbWeaver Connect";
inline constexpr const char* kServerLabel = "Server";
inline constexpr const char* kUserLabel = "Benutzername";
inline constexpr const char* kPasswordLabel = "Kennwort";
inline constexpr const char* kFolderLabel = "WebWeaver Verzeichnis";
inline constexpr const char* kConnectButton = "Verbinden";
inline constexpr const char* kCancelButton = "Abbrechen";
inline constexpr const char* kToServerButton = "Zum Server...";
inline constexpr const char* kNoServer = "Sie müssen einen Server angeben!";
inline constexpr const char* kNoUser = "Sie müssen einen Benutzer angeben!";
inline constexpr const char* kNoPassword = "Sie müssen ein Kennwort eingeben!";
inline constexpr const char* kNotConnected = "Die Verbindung konnte nicht hergestellt werden!";
// Its second line: why.
inline constexpr const char* kReasonRefusedPassword = "Der Server hat den Benutzernamen oder das Kennwort abgelehnt.";
inline constexpr const char* kReasonNotFound = "Der Speicher des Benutzers wurde auf dem Server nicht gefunden.";
inline constexpr const char* kReasonUnreachable = "Der Server ist nicht erreichbar.";
inline constexpr const char* kReasonTimedOut = "Der Server hat nicht innerhalb der Frist geantwortet.";
inline constexpr const char* kReasonTransient = "Der Server ist gestört oder hat die Verbindung abgebrochen.";
inline constexpr const char* kReasonUntrusted = "Dem Zertifikat des Servers wird nicht vertraut.";
inline constexpr const char* kReasonUntrustedSubject = "Dem Zertifikat des Servers wird nicht vertraut: ";
inline constexpr const char* kReasonNotSecure =
    "Die Adresse des Servers beginnt nicht mit https://; das Kennwort würde ungeschützt gesendet.";
// "Der Server hat die Anmeldung abgelehnt (" + what he answered + ")."
inline constexpr const char* kReasonOtherBegin = "Der Server hat die Anmeldung abgelehnt (";
inline constexpr const char* kReasonOtherEnd = ").";
// The wait window while connecting: at least a second, busy indicator.
inline constexpr const char* kConnectWaitCaption = "WebWeaver Connect";
inline constexpr const char* kConnectWaitText = "Verbinde mit Server...";
inline constexpr int kConnectWaitSeconds = 1;
inline constexpr int kConnectWaitAnimation = 3;

// The wait window of a store call that no command's window covers (a
// listing in the store's dialogs), with its "Abbrechen".
inline constexpr const char* kStoreWaitCaption = "WebWeaver";
inline constexpr const char* kStoreWaitText = "Warte auf den Server...";
inline constexpr int kStoreWaitAnimation = 1;

// Tries of one folder level before its parent is tried.
inline constexpr int kConnectTriesPerLevel = 3;
// The whole connect, the walk up to the root included: each attempt gets
// only what is left of it.
inline constexpr int kConnectBoundMs = 15000;
// The store client's time-outs in the console.
inline constexpr long kStoreConnectTimeoutMs = 10000;
inline constexpr long kStoreRequestTimeoutMs = 20000;
inline constexpr long kStoreStallSeconds = 30;

// The main window's menus.
inline constexpr const char* kMenuWebWeaver = "WebWeaver";
inline constexpr const char* kMenuImportAusteilen = "Import Austeilen...";
inline constexpr const char* kMenuImportZurueckgeben = "Import Zurückgeben...";
inline constexpr const char* kMenuExportEinsammeln = "Export Einsammeln...";
inline constexpr const char* kMenuWebWeaverStart = "WebWeaver starten";
inline constexpr const char* kMenuTfK = "TIME for kids";
inline constexpr const char* kMenuTfKSchulfilterPlus = "Schulfilter Plus";
inline constexpr const char* kMenuCommSy = "&CommSy";

// Import into the class folders.
inline constexpr const char* kImportChooserTitle = "Dateien austeilen";
inline constexpr const char* kImportWaitCaption = "Datentransfer";
inline constexpr const char* kImportWaitOne = "Importiere Datei...";
inline constexpr const char* kImportWaitMany = "Importiere Dateien...";
inline constexpr int kImportWaitMs = 200;
inline constexpr int kImportWaitAnimation = 1;
// "Datei '" + name + "' konnte nicht importiert werden."
inline constexpr const char* kImportFailedBegin = "Datei '";
inline constexpr const char* kImportFailedEnd = "' konnte nicht importiert werden.";
// The import's end box: the cancel, then the files refused for their names,
// each "'" + name + why.
inline constexpr const char* kImportCancelled = "Der Import wurde abgebrochen: %d von %d Dateien importiert.";
inline constexpr const char* kImportRefusedHead = "Diese Dateien wurden nicht importiert:";
inline constexpr const char* kImportRefusedDot = "': Der Name beginnt mit einem Punkt.";
// "'" + name + "': Der Name unterscheidet sich von '" + other + "' nur in der Groß- und Kleinschreibung."
inline constexpr const char* kImportRefusedCaseBegin = "': Der Name unterscheidet sich von '";
inline constexpr const char* kImportRefusedCaseEnd = "' nur in der Groß- und Kleinschreibung.";

// Export of the collected files.
inline constexpr const char* kNothingCollected = "Es wurden noch keine Dateien eingesammelt.";
inline constexpr const char* kCheckWaitCaption = "Export";
inline constexpr const char* kCheckWaitText = "Überprüfe Dateien...";
inline constexpr int kCheckWaitMs = 200;
inline constexpr int kCheckWaitAnimation = 2;
inline constexpr const char* kNothingToExport = "Keine Dateien zum exportieren vorhanden.";
inline constexpr const char* kExportCancelled = "Export abgebrochen.";
inline constexpr const char* kExportWaitCaption = "Export %d von %d";
inline constexpr const char* kExportWaitText = "Sende Datei '%s'...";
inline constexpr int kExportWaitMs = 200;
inline constexpr int kExportWaitAnimation = 5;
// "Datei '" + name + "' konnte nicht exportiert werden."
inline constexpr const char* kExportFailedBegin = "Datei '";
inline constexpr const char* kExportFailedEnd = "' konnte nicht exportiert werden.";
inline constexpr const char* kExportAllDone = "%d von %d Dateien erfolgreich exportiert.";
inline constexpr const char* kExportSomeFailed =
    "%d von %d Dateien erfolgreich exportiert.\r\n%d Dateien nicht exportiert.";

// The pages: the store's scheme when the server text has none, and the
// TIME for kids page's.
inline constexpr const char* kSecureScheme = "https://";
inline constexpr const char* kPlainScheme = "http://";
