#pragma once
// Texts of the class options dialog, byte for byte as the teachers know them.

inline constexpr const char* kOptionsCaption = "Einstellungen der aktuellen Klasse";
inline constexpr const char* kPageSettings = "Einstellung";
inline constexpr const char* kPageTfK = "TIME for kids";
inline constexpr const char* kPageWebWeaver = "WebWeaver";

inline constexpr const char* kUseProtectText = "Sperren nach der Anmeldung automatisch setzen";
inline constexpr const char* kAutoAskNameText = "mit Namen Anmelden";
inline constexpr const char* kLocksGroup = "Sperren ";
// By lock type 1 to 6: the check box's name and text.
inline constexpr const char* kLockBoxNames[] = {"cbPC", "cbPrinter", "cbSound", "cbCD", "cbUSB", "cbInet"};
inline constexpr const char* kLockBoxTexts[] = {"Computer", "Drucker", "Sound", "CD/Disketten Laufwerk ",
                                                "USB-Geräte", "Internet"};

inline constexpr const char* kUseTfKText = "TIME for kids nutzen";
inline constexpr const char* kTfkInfoLabel = "Info über TIME for kids:";
inline constexpr const char* kUseWebWeaverText = "WebWeaver nutzen";
inline constexpr const char* kWebWeaverInfoLabel = "Info über WebWeaver:";
inline constexpr const char* kServerText = "Server";
inline constexpr const char* kUserText = "Benutzername";
inline constexpr const char* kFolderText = "WebWeaver Verzeichnis";
inline constexpr const char* kSelectDirText = "...";

inline constexpr const char* kOkText = "Ok";
inline constexpr const char* kSaveText = "Übernehmen";
inline constexpr const char* kCancelText = "Abbrechen";
inline constexpr const char* kHelpText = "Hilfe";

// A save that did not reach the disk is not passed off as done.
inline constexpr const char* kNotSaved = "Die Einstellungen konnten nicht gespeichert werden.";
// A folder chosen outside the class's store cannot be stored relative to it.
inline constexpr const char* kFolderOutsideStore = "Das Verzeichnis liegt nicht im WebWeaver-Speicher.";
