#pragma once
// A reader of INI files with the rules of the Windows private-profile
// functions, for the program INI file and the room-computer import files.
//
// - "[name]" opens a section; "key=value" lines belong to the last section;
//   lines whose first non-blank character is ';' are comments.
// - Section and key names match without regard to case (a-z and the umlauts
//   ä, ö, ü); the first section and the first key of a name win (a repeated
//   section is not read at all).
// - Names and values are trimmed of blanks, tabs and line ends; one pair of
//   matching quotes (' or ") around a value is removed; a value is cut to
//   kMaxValueBytes.
// - The file's bytes are UTF-8 when valid, Windows-1252 otherwise; a BOM is
//   dropped; CRLF and LF both end a line.

#include <string>
#include <string_view>
#include <vector>

class IniFile {
public:
    // A text value goes through a 2,048-byte buffer on Windows.
    static constexpr size_t kMaxValueBytes = 2047;

    IniFile() = default;

    // False when the file cannot be read; the reader is then empty, so every
    // read gives its default.
    bool Load(const std::string& path);
    void Parse(std::string_view bytes);

    // The value, or defaultValue when the section or key is missing.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    // A missing key or an empty value gives defaultValue. Otherwise leading
    // blanks, a sign and a "0x" prefix are read, then digits up to the first
    // other character; a value without digits gives 0.
    int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;

    bool HasSection(std::string_view section) const;
    // Each name once, in file order, spelt as it first appears.
    std::vector<std::string> SectionNames() const;
    std::vector<std::string> KeyNames(std::string_view section) const;

    // The integer rule above on any text (empty gives defaultValue).
    static int ParseInteger(std::string_view text, int defaultValue);

private:
    struct Entry {
        std::string key;
        std::string folded;
        std::string value;
    };
    struct Section {
        std::string name;
        std::string folded;
        std::vector<Entry> entries;
    };

    const Section* FindSection(std::string_view section) const;
    const Entry* FindEntry(std::string_view section, std::string_view key) const;

    std::vector<Section> m_sections;
};
