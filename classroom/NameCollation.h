#pragma once
// The order of names in the console's lists (the student list, the choice of
// school and class): German collation, umlauts with their letters and upper
// and lower case told apart, whatever the machine's locale is. Making one is
// costly: keep it for all the comparisons of one sort.

#include <QCollator>
#include <QString>

#include <string>

class NameCollation {
public:
    NameCollation();

    // Negative when a comes first, 0 when both are equal, positive after.
    int Compare(const QString& a, const QString& b) const;
    // The same of UTF-8 texts.
    int Compare(const std::string& a, const std::string& b) const;

private:
    QCollator m_collator;
};
