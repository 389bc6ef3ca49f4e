#pragma once
// What the editor's window shows, as the controller decides it: the page,
// the caption and headers, each page's list with its selection, edited state
// and enabled buttons, and the texts of the edits.

#include <array>
#include <string>
#include <vector>

enum class TConfigPage { Schools, Classes, Students };

enum class TConfigField {
    SchoolName,
    SchoolMemo,
    ClassName,
    ClassMemo,
    StudentName,
    StudentVorname,
    StudentMemo,
};
inline constexpr size_t kConfigFieldCount = 7;

// The page an edit sits on.
TConfigPage PageOf(TConfigField field);

struct TConfigButtons {
    bool loeschen = false;
    bool bearbeiten = false;
    bool hinzufuegen = false;
    bool aendern = false;
    bool verwerfen = false;
    bool zurueck = false;

    bool operator==(const TConfigButtons&) const = default;
};

struct TConfigPageState {
    std::vector<std::string> items;  // shown in this order
    int selected = -1;               // -1: none
    bool edited = false;
    TConfigButtons buttons;
};

struct TConfigViewState {
    std::string caption;
    TConfigPage page = TConfigPage::Schools;
    // Rich text; the names in them are escaped.
    std::string classesHeader;
    std::string studentsHeader;
    std::array<TConfigPageState, 3> pages;
    std::array<std::string, kConfigFieldCount> fields;

    TConfigPageState& Page(TConfigPage which) { return pages[static_cast<size_t>(which)]; }
    const TConfigPageState& Page(TConfigPage which) const { return pages[static_cast<size_t>(which)]; }
    std::string& Field(TConfigField which) { return fields[static_cast<size_t>(which)]; }
    const std::string& Field(TConfigField which) const { return fields[static_cast<size_t>(which)]; }
};
