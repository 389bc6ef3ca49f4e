#pragma once
// The rows of one line of a box's text (BoxText.h), for the layouts of a
// plain text and of a listing: each line starts a row of its own, so a
// line's rows never depend on its neighbours.

#include <QString>
#include <QStringList>

#include <string_view>

class QFontMetrics;

QString BoxLineText(std::string_view line);

// Lays the line out in at most allowed rows no wider than width, broken
// after a blank, else after a path separator or punctuation, and only then
// inside a word; each row after the first indented as the line is (an
// entry of a list stays apart from the next). A line too long for its rows
// ends in "…"; false then.
bool AddLineRows(QString line, int allowed, const QFontMetrics& metrics, int width, QStringList& rows);

// The line on one row: whole, or its start with "…" (false then).
bool AddLastRow(const QString& line, const QFontMetrics& metrics, int width, QStringList& rows);
