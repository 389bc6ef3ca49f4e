#pragma once
// The second wall behind the plain text of outside text: no widget of the
// programs loads a file (or anything else) because a text's markup names it.
//
// Qt's labels, tool tips and boxes parse their markup with a text document
// that reads whatever an <img>, a background or a style sheet link names,
// straight from the disk, before any resource hook of Qt is asked: a name
// like <img src="&#47;dev&#47;zero"> grows the program until it dies, a FIFO
// stops it for good. So markup is looked at first, by a document of ours
// that loads nothing, and markup that names a resource is shown as plain
// text. The guard installed on the application does that for every tool tip
// and makes every label plain text that guesses its format, so that a place
// that was missed still reads nothing.

#include <cstdint>

class QCoreApplication;
class QString;

// Whether a text document would load anything for this markup: an image, a
// background picture or a style sheet. Counts a refusal when it would.
bool MarkupNamesResources(const QString& markup);

// How many markups were refused since the program started.
uint64_t RefusedMarkupCount();

// Installs the guard on the application (once; later calls do nothing):
// - a label whose text format is left to Qt's guess is plain text before it
//   is first laid out or shown (Qt's tool tip label aside, whose tips come
//   through the next rule);
// - a tool tip (of a widget, a menu's item, an item of a list or header, a
//   tab) whose markup names a resource is shown as its plain characters.
// Labels that show the program's own markup set their format explicitly.
void InstallMarkupGuard(QCoreApplication& app);

// Removes it again (tests that look at the first wall alone).
void RemoveMarkupGuard();
