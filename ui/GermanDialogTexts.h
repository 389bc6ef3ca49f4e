#pragma once
// German texts for the buttons and labels that Qt gives its own boxes and
// dialogs. Without Qt's translations these read "Yes", "No", "Cancel" beside
// German messages; every box and button box of both programs takes its
// button texts from here instead, so they read as on a German desktop: "Ja",
// "Nein", "OK", "Abbrechen" ("&" marks a button's key).

#include <QDialogButtonBox>
#include <QString>

class QCoreApplication;
class QFileDialog;
class QMessageBox;

// The German text of a standard button; empty for NoButton.
QString GermanButtonText(QDialogButtonBox::StandardButton button);

// Each standard button of the box gets its German text. Buttons added later
// keep Qt's text: call this once the buttons are there.
void SetGermanButtonTexts(QDialogButtonBox& buttons);
void SetGermanButtonTexts(QMessageBox& box);

// Qt's own file dialog: its buttons and field labels in German, set each
// time it is shown (so for the mode it has then), and the buttons of every
// box it opens itself (the question before a file is replaced). A look-in
// text given here (a folder dialog's prompt) stands beside the folders in
// place of "Suchen in:". A label without a field of its own to jump to
// shows no "&": it would show it as it is.
void UseGermanTexts(QFileDialog& dialog, const QString& lookIn = QString());

// Every text Qt writes itself in German: the file dialogs' columns, tool
// buttons, context menus, file types and questions, the edits' context
// menus; German is the default locale. (Dates and sizes follow the
// desktop's locale, as Qt reads them from it.) They come from Qt's own German translation (installed with the
// Debian package qt6-translations-l10n); without it they stay English and
// the log says so. Once per application; false when the translation is
// missing.
bool UseGermanQtTexts(QCoreApplication& app);
