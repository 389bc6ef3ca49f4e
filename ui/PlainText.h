#pragma once
// Text from outside the program (student, computer and user names, file and
// folder names, students' error texts, texts of school files and settings,
// store answers) is data: it reaches the screen as the characters it holds,
// never as markup. Qt guesses "rich text" for labels, tool tips and boxes
// whose text looks like HTML, and its HTML loads the local files that an
// <img> names, on the GUI thread: every widget that shows outside text gets
// it through one of these.

class QLabel;
class QString;
class QWidget;

// The label shows its text as plain text from now on, whatever it holds.
void SetPlainText(QLabel& label, const QString& text);

// Outside text as a tool tip. Qt takes a tool tip for rich text when it looks
// like markup and for plain text otherwise, so a text that looks like markup
// is given as markup that shows exactly its characters, blanks and line
// breaks included; any other text stays as it is (an empty one: no tip).
QString PlainToolTip(const QString& text);

// Outside text inside markup that the program builds (a header, the splash's
// lines): its characters, not its tags.
QString EscapedMarkup(const QString& text);

// Outside text as a window caption. Qt reads "[*]" in a caption as the place
// of the modified mark and drops it.
QString PlainWindowTitle(const QString& text);
void SetPlainWindowTitle(QWidget& window, const QString& text);

// Outside text as the caption of a menu item, a button or a tab, where "&"
// marks the shortcut key.
QString PlainCaption(const QString& text);

// The program's own markup, whose outside parts are escaped, in a label.
// Markup that would load anything (an image, a background, a style sheet)
// is refused and shown as plain text instead, so a part that escaped its
// escaping still reads nothing.
void SetMarkup(QLabel& label, const QString& markup);
