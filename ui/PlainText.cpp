#include "ui/PlainText.h"

#include "ui/MarkupGuard.h"

#include "base/Logger.h"

#include <QLabel>
#include <QString>
#include <QTextDocument>
#include <QWidget>

void SetPlainText(QLabel& label, const QString& text) {
    label.setTextFormat(Qt::PlainText);
    label.setText(text);
}

QString PlainToolTip(const QString& text) {
    // Qt shows a tip that does not look like markup as it is.
    if (!Qt::mightBeRichText(text)) return text;
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // "pre" keeps runs of blanks and the line breaks as they are; the
    // paragraph makes Qt take the whole as markup.
    return QStringLiteral("<p style=\"white-space:pre\">") + lines.toHtmlEscaped() + QStringLiteral("</p>");
}

QString EscapedMarkup(const QString& text) { return text.toHtmlEscaped(); }

QString PlainWindowTitle(const QString& text) {
    // Qt shows a doubled mark as one and removes none of a pair.
    return QString(text).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

void SetPlainWindowTitle(QWidget& window, const QString& text) { window.setWindowTitle(PlainWindowTitle(text)); }

QString PlainCaption(const QString& text) { return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")); }

void SetMarkup(QLabel& label, const QString& markup) {
    // Headers are set again at every refresh of their window.
    if (label.textFormat() == Qt::RichText && label.text() == markup) return;
    if (MarkupNamesResources(markup)) {
        LogWarning("SetMarkup: the text of '%s' names a resource and is shown as plain text",
                   label.objectName().toUtf8().constData());
        SetPlainText(label, markup);
        return;
    }
    label.setTextFormat(Qt::RichText);
    label.setText(markup);
}
