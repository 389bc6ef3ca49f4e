#pragma once
// What both views draw in a picture area that has no picture of its student
// because his pictures failed (refused, ended, or no answer): one line that
// says so, instead of an empty area. The name in it is the student's own
// text, drawn as plain text.

#include <QColor>
#include <QRect>
#include <QString>

#include <string>

class QPainter;

// "Kein Bild von Anna Meier" for the student's first name and surname.
QString NoPictureLine(const std::string& firstNameName);

// The line centred in area, cut to its width.
void PaintNoPictureLine(QPainter& painter, const QRect& area, const QString& line, const QColor& colour);
