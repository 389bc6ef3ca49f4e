#pragma once
// The editor's own texts: captions, button captions, hints and messages.
// Names go between "<" and ">" where the messages are built.

#include <string>

inline constexpr const char* kApplicationTitle = "ORV-Vandel 2019 Konfiguration";
inline constexpr const char* kCaptionPrefix = "JOL Konfiguration ";
inline constexpr const char* kCaptionFolderSeparator = " - ";

inline constexpr const char* kMenuBeenden = "Beenden";
inline constexpr const char* kMenuHilfe = "Hilfe";
inline constexpr const char* kMenuInhalt = "Inhalt";

inline constexpr const char* kQuitQuestion = "Konfiguration wirklich beenden?";
inline constexpr const char* kSaveChangesQuestion = "Änderungen speichern ?";

// Page and tab captions.
inline constexpr const char* kTabSchulen = "Schulen";
inline constexpr const char* kTabKlassen = "Klassen";
inline constexpr const char* kTabSchueler = "Schueler";
inline constexpr const char* kTabAllgemein = "Allgemein";
inline constexpr const char* kSchoolsHeader = "<FONT SIZE=\"+2\"><B>Schulen verwalten</B></FONT>";
inline constexpr const char* kClassesHeaderBegin =
    "<FONT SIZE=\"+2\"><B>Klassen/Kurse verwalten</B> <FONT COLOR=\"BLUE\"><B>";
inline constexpr const char* kStudentsHeaderBegin = "<FONT SIZE=\"+2\"><B>Schüler verwalten</B> <FONT COLOR=\"BLUE\"><B>";
inline constexpr const char* kHeaderEnd = "</B></FONT></FONT>";
inline constexpr const char* kHeaderSchoolClassSeparator = " - ";

// Edit labels and hints.
inline constexpr const char* kLabelName = "Name";
inline constexpr const char* kLabelVorname = "Vorname";
inline constexpr const char* kLabelKlasse = "Klasse/Kurs";
inline constexpr const char* kLabelInformationen = "Informationen";
inline constexpr const char* kRequiredMark = "*";
inline constexpr const char* kHintSchulName = "Hier den Namen der Schule eintragen";
inline constexpr const char* kHintKlassenName =
    "Klasse oder Kurs eingeben. Achtung Kurse beginnen immer mit einem Buchstaben";

// Buttons and their hints.
inline constexpr const char* kButtonLoeschen = "Löschen";
inline constexpr const char* kButtonBearbeiten = "Bearbeiten";
inline constexpr const char* kButtonHinzufuegen = "Hinzufügen";
inline constexpr const char* kButtonAendern = "Ändern";
inline constexpr const char* kButtonVerwerfen = "Verwerfen";
inline constexpr const char* kButtonZurueck = "Zurück";
inline constexpr const char* kHintSchuleLoeschen = "Ausgewählte Schule löschen";
inline constexpr const char* kHintSchuleBearbeiten = "Ausgewählte Schule bearbeiten";
inline constexpr const char* kHintHinzufuegen = "Neu hinzufügen und speichern";
inline constexpr const char* kHintAendern = "Aktuelle Änderungen speichern";
inline constexpr const char* kHintVerwerfen = "Aktuelle Änderungen zurücksetzen";

// Validation.
inline constexpr const char* kNeedSchoolName = "Sie müssen erst einen Namen eingeben.";
inline constexpr const char* kNeedClassName = "Sie müssen einen Klassen- oder Kursnamen eingeben.";
inline constexpr const char* kNeedStudentName = "Sie müssen einen Namen eingeben.";
inline constexpr const char* kNeedStudentVorname = "Sie müssen einen Vornamen eingeben.";

// Messages; each text is begin + name + end.
inline constexpr const char* kSchoolBegin = "Die Schule <";
inline constexpr const char* kExistsEnd = "> ist bereits vorhanden.";
inline constexpr const char* kCouldNotCreateEnd = "> konnte nicht erstellt werden.";
inline constexpr const char* kCouldNotChangeEnd = "> konnte nicht geändert werden.";
// An entry that was made, but whose name or information did not reach the
// school file.
inline constexpr const char* kCouldNotSaveEnd = "> konnte nicht gespeichert werden.";
inline constexpr const char* kCouldNotDeleteEnd = "> konnte nicht gelöscht werden.";
inline constexpr const char* kDeleteQuestionEnd = "> löschen?";
inline constexpr const char* kFolderBegin = "Das Verzeichnis <";
inline constexpr const char* kFolderExistsEnd = "> ist bereits vorhanden.Soll es gelöscht werden?";
inline constexpr const char* kClassBegin = "Klasse/Kurs <";
inline constexpr const char* kRenameFailedBegin = "Das Verzeichnis\r\n<";
inline constexpr const char* kRenameFailedMiddle = ">\r\nkonnte nicht in das Verzeichnis\r\n<";
inline constexpr const char* kRenameFailedEnd = ">\r\numbenannt werden!";

inline std::string RenameFailedMessage(const std::string& oldFolder, const std::string& newFolder) {
    return kRenameFailedBegin + oldFolder + kRenameFailedMiddle + newFolder + kRenameFailedEnd;
}

// A name whose folder another school or class has already, on every page
// and for adding and renaming alike: kFolderBegin + folder + kExistsEnd.
// A name whose folder cannot be made: kFolderBegin + folder +
// kCannotBeMadeEnd, then on a line of its own why.
inline constexpr const char* kCannotBeMadeEnd = "> kann nicht angelegt werden.";
inline constexpr const char* kWhyNameTooLong =
    "Der Name ist für ein Verzeichnis zu lang: höchstens 255 Zeichen, ein Umlaut zählt doppelt.";
inline constexpr const char* kWhyPathTooLong = "Der Pfad des Verzeichnisses ist zu lang.";
inline constexpr const char* kWhyThroughLink = "Der Weg zum Verzeichnis führt über eine symbolische Verknüpfung.";
inline constexpr const char* kWhyNoPermission = "Es fehlt die Berechtigung, dort ein Verzeichnis anzulegen.";
inline constexpr const char* kWhyReadOnly = "Das Laufwerk ist schreibgeschützt.";
inline constexpr const char* kWhyNoSpace = "Auf dem Laufwerk ist kein Platz mehr.";
inline constexpr const char* kWhySystemBegin = "Das System meldet: ";

// The second line of the question before a class is deleted with the files
// in its folder: one file, or several.
inline constexpr const char* kDeletesOneFile = "Dabei wird 1 Datei aus dem Verzeichnis <";
inline constexpr const char* kDeletesFilesBegin = "Dabei werden ";
inline constexpr const char* kDeletesFilesMiddle = " Dateien aus dem Verzeichnis <";
inline constexpr const char* kDeletesFilesEnd = "> gelöscht.";
inline constexpr const char* kStudentBegin = "Der Schüler <";
inline constexpr const char* kStudentDeleteBegin = "Schüler <";
