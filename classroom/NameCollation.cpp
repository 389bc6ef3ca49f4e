#include "classroom/NameCollation.h"

#include <QLocale>

NameCollation::NameCollation() : m_collator(QLocale(QLocale::German, QLocale::Germany)) {
    m_collator.setCaseSensitivity(Qt::CaseSensitive);
}

int NameCollation::Compare(const QString& a, const QString& b) const { return m_collator.compare(a, b); }

int NameCollation::Compare(const std::string& a, const std::string& b) const {
    return Compare(QString::fromStdString(a), QString::fromStdString(b));
}
