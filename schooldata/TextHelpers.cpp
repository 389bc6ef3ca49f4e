/*
 * Implements the name and path text helpers as pure functions over UTF-8 byte strings.
 * NormalizeName trims and then collapses blanks through ReplaceAll, and MakeLogin joins two
 * normalised names. SafeFileName maps forbidden bytes to "_", ExpandSchulenPath rebases ".\" paths
 * onto glbSchulenDir, and FitToDesktop clamps a rectangle in place.
 */
#include "schooldata/TextHelpers.h"

#include "schooldata/AppPaths.h"

#include <string_view>

namespace {

// Every byte up to 0x20 counts: space, tab, newline and the other controls. Bytes from 0x80 up do
// not, so UTF-8 letters at the ends survive.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 0x20; }

bool IsUnsafeInFileName(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F)
        return true;
    return std::string_view("\"*/:<>?\\|").find(c) != std::string_view::npos;
}

}  // namespace

// "  Anna   Maria\t" is trimmed to "Anna   Maria", and the repeated "  " to " " replacement then
// leaves "Anna Maria".
std::string NormalizeName(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlankOrControl(text[begin]))
        ++begin;
    while (end > begin && IsBlankOrControl(text[end - 1]))
        --end;
    return ReplaceAll(text.substr(begin, end - begin), "  ", " ");
}

std::string ReplaceAll(std::string text, const std::string& search, const std::string& replacement) {
    if (search.empty())
        return text;
    // Here the restarting loop below would never end, so a single pass copies the text between
    // matches into out and never rescans inserted text.
    if (replacement.find(search) != std::string::npos) {
        std::string out;
        size_t from = 0;
        for (size_t at = text.find(search); at != std::string::npos; at = text.find(search, from)) {
            out.append(text, from, at - from).append(replacement);
            from = at + search.size();
        }
        return out.append(text, from, std::string::npos);
    }
    // Each pass starts over at the beginning, but never before the place of
    // the last replacement minus the search length, so a long run collapses
    // in linear time with the same result.
    size_t from = 0;
    for (size_t at = text.find(search, from); at != std::string::npos; at = text.find(search, from)) {
        text.replace(at, search.size(), replacement);
        // Stepping back to one byte past match minus search length finds matches formed across the
        // joint: "aaaa" with "aa" to "a" shrinks to "aaa", then "aa", then "a".
        from = at >= search.size() ? at - search.size() + 1 : 0;
    }
    return text;
}

void RemoveQuotes(std::string& text) { std::erase(text, '"'); }

std::string SafeFileName(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        if (IsUnsafeInFileName(c))
            c = '_';
    }
    // An empty or all-dot result would name the folder itself or its parent, so each dot becomes
    // "_", and "" becomes "_".
    if (out.find_first_not_of('.') == std::string::npos) {
        out.assign(out.empty() ? 1 : out.size(), '_');
    }
    return out;
}

std::string MakeLogin(const std::string& firstName, const std::string& surname) {
    return NormalizeName(firstName) + NormalizeName(surname);
}

// ".\Klasse\5a" gives glbSchulenDir + "/Klasse/5a". Text shorter than two bytes, or without the
// ".\" or "./" start, is returned unchanged.
std::string ExpandSchulenPath(const std::string& text) {
    if (text.size() < 2 || text[0] != '.' || (text[1] != '\\' && text[1] != '/'))
        return text;
    std::string rest = text.substr(1);
    for (char& c : rest) {
        if (c == '\\')
            c = '/';
    }
    return glbSchulenDir + rest;
}

void FitToDesktop(int& left, int& top, int& width, int& height, int desktopWidth, int desktopHeight) {
    if (width > desktopWidth)
        width = desktopWidth;
    if (height > desktopHeight)
        height = desktopHeight;
    // The sums are taken in long long so that top + height cannot overflow int. Only the far edges
    // are checked, so a negative top or left stays as it is.
    if (static_cast<long long>(top) + height > desktopHeight)
        top = desktopHeight - height;
    if (static_cast<long long>(left) + width > desktopWidth)
        left = desktopWidth - width;
}
