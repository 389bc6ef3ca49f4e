/*
 * Builds the text of a box line by line and records each line's kind in m_kinds, so Kinds()[i]
 * describes line i of Text().
 */
#include "schooldata/BoxListing.h"

#include "base/NetText.h"

void BoxListing::AddText(const std::string& line) { Add(BoxLineKind::Text, line); }

void BoxListing::AddHeading(const std::string& line) { Add(BoxLineKind::Heading, line); }

void BoxListing::AddGroup(const std::string& line) { Add(BoxLineKind::Group, line); }

void BoxListing::AddEntry(const std::string& line) { Add(BoxLineKind::Entry, line); }

void BoxListing::Add(BoxLineKind kind, const std::string& line) {
    // The separator goes before every line but the first, so the text never ends in CR LF.
    if (!m_kinds.empty()) m_text += "\r\n";
    m_text += JoinLines(line);
    m_kinds.push_back(kind);
}
