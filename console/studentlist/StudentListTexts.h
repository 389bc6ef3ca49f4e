/*
 * Holds the student list's fixed texts as constexpr C strings: the tab captions and their status
 * texts, the names of row 0, the transfer title and notice, the exam dialog's texts and the
 * status-line hints for each tab's cells. Hints with "%s" are printf-style formats that take one
 * name. Those with "%u" also take an unsigned number, and "%%" prints a literal percent sign. A
 * format's placeholders must match the arguments passed, or the formatting is undefined. The lock
 * hints are not complete formats: they are built from pieces, namely a lock word, a scope part and
 * an action part.
 */
#pragma once
// The student list's own texts, byte for byte as the teachers know them.

// Tab captions and the status text each tab shows when it is chosen.
inline constexpr const char* kTabCaptions[] = {"Steuerung", "Desktop", "Dateien", "System"};
// Kept in the same order and length as kTabCaptions, so that index i belongs to tab i. MakeTabBar
// adds the tabs in kTabCaptions order, so a tab bar index also indexes this array.
inline constexpr const char* kTabStatusTexts[] = {"PC Sperren einstellen", "Bildschirm übertragen und einsehen",
                                                  "Dateien Austeilen, Einsammeln und Zurückgeben",
                                                  "Systemfunktionen"};

// Row 0's name: in the Desktop tab it is the teacher's own screen too.
inline constexpr const char* kAllRowListName = "Alle";
// The second name of row 0, used where the Desktop tab treats row 0 as the teacher's own screen as
// well as all students.
inline constexpr const char* kAllRowTeacherName = "Lehrer/Alle";
inline constexpr const char* kTransferProgressTitle = "Transferfortschritt";

// Breaks its two sentences with "\r\n", so it shows as two lines wherever CR LF is honoured.
inline constexpr const char* kTransferActiveInfo =
    "Der Dateitransfer ist zur Zeit aktiv.\r\nVersuchen Sie es später noch einmal.";

// Common hints; "%s" is the student's first name and surname.
inline constexpr const char* kHintNotLoggedOn = "\"%s\" ist nicht angemeldet";
// "%s" here and in the next two hints is the student's name. No quotes surround it, unlike
// kHintNotLoggedOn.
inline constexpr const char* kHintExamMode = "%s - Klausurmodus";
inline constexpr const char* kHintProtectionOn = "%s - Schutz ist ein";
inline constexpr const char* kHintProtectionOff = "%s - Schutz ist aus";

// Locks tab: the lock words of the lock types 1..7 and the parts joined to them.
inline constexpr const char* kLockWords[] = {"", "PC", "Drucker", "Sound", "CD/DVD/Floppy",
                                             "USB", "Internet", "Klausurmodus"};
// A scope part for all students. It and the quoted-name parts that follow are appended after a
// lock word.
inline constexpr const char* kHintAtAll = " bei allen";
// Opens a quoted student name. kHintOfEnd closes it, and the name goes between the two.
inline constexpr const char* kHintOfBegin = " von \"";
inline constexpr const char* kHintOfEnd = "\"";
// The action parts are switch off/on for the device-like locks and unlock/lock for the others.
// Each begins with a space so that it can follow the lock word or the scope directly.
inline constexpr const char* kHintSwitchOff = " ausschalten";
inline constexpr const char* kHintSwitchOn = " einschalten";
inline constexpr const char* kHintUnlock = " entsperren";
inline constexpr const char* kHintLock = " sperren";
// Two leading spaces set the protection note apart from the hint it is appended to.
inline constexpr const char* kHintPcProtected = "  (Schutz ist ein)";
inline constexpr const char* kHintPcUnprotected = "  (Schutz ist aus)";

// Desktop tab.
inline constexpr const char* kHintStopSendToAll = "Senden an Alle beenden";
inline constexpr const char* kHintTeacherToAll = "Lehrer-Bildschirm an Alle senden";
inline constexpr const char* kHintStudentToAll = "Bildschirm von \"%s\" an Alle senden";
inline constexpr const char* kHintViewAllStop = "Bildschirmeinsicht von allen beenden";
inline constexpr const char* kHintViewAllStart = "Bildschirmeinsicht von allen starten";
inline constexpr const char* kHintViewStop = "Bildschirmeinsicht von \"%s\" beenden";
inline constexpr const char* kHintViewStart = "Bildschirmeinsicht von \"%s\" starten";
inline constexpr const char* kHintMosaicAllStop = "Mosaikdarstellung von allen beenden";
inline constexpr const char* kHintMosaicAllStart = "Mosaikdarstellung von allen starten";
inline constexpr const char* kHintMosaicStop = "Mosaikdarstellung von \"%s\" beenden";
inline constexpr const char* kHintMosaicStart = "Mosaikdarstellung von \"%s\" starten";
inline constexpr const char* kHintTcpStop = "Bildschirmeinsicht beenden";
// The only Desktop hint whose stop form carries no name.
inline constexpr const char* kHintTcpStart = "Bildschirm von \"%s\" einsehen";

// Files tab.
inline constexpr const char* kHintSelectAllOff = "Dateitransfer für alle Schüler deaktivieren";
inline constexpr const char* kHintSelectAllOn = "Dateitransfer für alle Schüler aktivieren";
inline constexpr const char* kHintSelectOff = "Dateitransfer für \"%s\" deaktivieren";
inline constexpr const char* kHintSelectOn = "Dateitransfer für \"%s\" aktivieren";
// The locked forms name the selection state while a transfer runs.
inline constexpr const char* kHintSelectLockedAll = "Dateitransfer aktiv";
inline constexpr const char* kHintSelectLockedOn = "Dateitransfer mit \"%s\" aktiv";
inline constexpr const char* kHintSelectLockedOff = "Dateitransfer mit \"%s\" nicht aktiv";
// Open/close pairs for a student's network share, for all students or for one.
inline constexpr const char* kHintShareAllClose = "Netzwerkfreigabe für alle Schüler schließen";
inline constexpr const char* kHintShareAllOpen = "Netzwerkfreigabe für alle Schüler öffnen";
inline constexpr const char* kHintShareClose = "Netzwerkfreigabe für \"%s\" schließen";
inline constexpr const char* kHintShareOpen = "Netzwerkfreigabe für \"%s\" öffnen";
inline constexpr const char* kHintTransferCancelled = "Dateitransfer von \"%s\" abgebrochen";
// Takes the name and then an unsigned percent. "%u%%" prints the number followed by a literal "%",
// so 42 gives "42% OK".
inline constexpr const char* kHintTransferPercent = "Dateitransfer von \"%s\"  %u%% OK";
inline constexpr const char* kHintTransferProgress = "Transferfortschritt von \"%s\"";
// The name and the number of files that failed.
inline constexpr const char* kHintTransferFailed = "Dateitransfer von \"%s\" fehlgeschlagen: %u Datei(en)";
// The mark beside the bar of a transfer in which files failed.
inline constexpr const char* kTransferFailedMark = "Fehler";

// System tab.
inline constexpr const char* kHintAcceptRemoveAll = "Alle Schüler in Klasse/Kurs übernehmen oder entfernen";
// Accept and remove are the two states of one student's class/course membership.
inline constexpr const char* kHintAccept = "\"%s\" in Klasse/Kurs übernehmen";
inline constexpr const char* kHintRemove = "\"%s\" aus Klasse/Kurs entfernen";
// The wake texts: kHintWakeNoMac is the form for a student with no known MAC address.
inline constexpr const char* kHintWakeAll = "Alle Schüler-PC einschalten";
inline constexpr const char* kHintWake = "PC \"%s\" Einschalten";
inline constexpr const char* kHintWakeNoMac = "PC \"%s\" MAC unbekannt";
// All/one pairs for disconnecting, rebooting and shutting down student PCs.
inline constexpr const char* kHintDisconnectAll = "Alle Schüler-PC trennen";
inline constexpr const char* kHintDisconnect = "\"%s\" trennen";
inline constexpr const char* kHintRebootAll = "Alle Schüler-PC neu starten";
inline constexpr const char* kHintReboot = "PC von \"%s\" neu starten";
inline constexpr const char* kHintShutdownAll = "Alle Schüler-PC ausschalten";
inline constexpr const char* kHintShutdown = "PC von \"%s\" ausschalten";

// The exam-mode dialog.
inline constexpr const char* kExamDialogCaption = "Klausurmodus Aktionen";
// Written with HTML markup (line breaks, bold, a red font), so it reads right only where rich text
// is rendered.
inline constexpr const char* kExamDialogText =
    "Die Schülercomputer sind jetzt im Klausurmodus.<br><br>"
    "Das ungeschützte Datenlaufwerk der Schüler kann jetzt bereinigt werden, damit dort keine Hilfsmittel "
    "zurückbleiben.<br>Dabei gehen <b>alle Daten</b> auf diesem Laufwerk verloren.<br><br>"
    "<font color=\"red\">Systemlaufwerke werden nicht bereinigt.</font>";
// The button texts of the exam-mode dialog: reboot, clear the data drive, or leave it as it is.
inline constexpr const char* kExamDialogReboot = "Schülercomputer neu starten";
inline constexpr const char* kExamDialogClear = "Datenlaufwerk bereinigen";
inline constexpr const char* kExamDialogNoClear = "Datenlaufwerk NICHT bereinigen";
