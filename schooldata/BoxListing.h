#pragma once
// The text of a box that lists entries (the files at a transfer's end, the
// files that could not be packed, the names refused), built line by line
// with the part each line has in the list. A box with room for the whole
// text shows it as it is. A box without keeps the text before and after the
// list, every part's heading and every group's name (a student's), shares
// its rows among the groups in whole entries, and says in one line how many
// entries it left out; its details hold the whole text. So the count it
// names is always what it does not show, on any screen.

#include <string>
#include <vector>

enum class BoxLineKind : unsigned char {
    Text,     // before or after the list; inside it, what parts its parts
    Heading,  // the title of a part of the list
    Group,    // a group's name (a student's), before its entries
    Entry,    // one entry of the list
};

// The line that counts the entries a box leaves out; "%u" is their number.
inline constexpr const char* kBoxMoreEntries = "... und %u weitere (siehe Details)";

class BoxListing {
public:
    // Each adds one line; a line break inside the text is shown as a
    // visible separator, so every line keeps its one part.
    void AddText(const std::string& line);
    void AddHeading(const std::string& line);
    void AddGroup(const std::string& line);
    void AddEntry(const std::string& line);

    // The lines joined by CR LF.
    const std::string& Text() const { return m_text; }
    // One a line of Text(), in order.
    const std::vector<BoxLineKind>& Kinds() const { return m_kinds; }
    bool Empty() const { return m_kinds.empty(); }

private:
    void Add(BoxLineKind kind, const std::string& line);

    std::string m_text;
    std::vector<BoxLineKind> m_kinds;
};
