/*
 * Implements path-based reading and writing of settings on top of IXMLNode. SplitPath cuts a path
 * into steps, and each step is resolved with one FindChild. Readers stop at the first missing step
 * and return their default. XmlNodeByPath first finds the existing prefix, checks that the rest
 * can be created, and only then appends. Each top-level function holds the document lock for its
 * whole run, so no other thread changes the tree between steps.
 */
#include "schooldata/XmlTools.h"

#include <array>
#include <charconv>
#include <mutex>
#include <optional>
#include <vector>

namespace {

// Lower case on purpose: EqualsNoCase folds only its first argument, so these words must already
// be lower case.
constexpr std::array<std::string_view, 8> kTrueWords = {"1", "on", "ein", "an", "j", "ja", "y", "yes"};

using Lock = std::unique_lock<CCheckedRecursiveMutex>;

Lock LockDoc(const IXMLNode& node) {
    return node.DocState() ? Lock(node.DocState()->mutex) : Lock();
}

// The steps of a path; none when a step is empty (a trailing "/" is not a
// step). An empty path has no steps.
std::optional<std::vector<std::string_view>> SplitPath(std::string_view path) {
    // "A/B/" gives {A, B}; "/A" and "A//B" give none; "" gives no steps, so looking it up returns
    // the starting node itself.
    std::vector<std::string_view> steps;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view step = path.substr(0, slash);
        if (step.empty())
            return std::nullopt;
        steps.push_back(step);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return steps;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (x != b[i])
            return false;
    }
    return true;
}

// Strips every byte up to 0x20 (space, tab, CR, LF and other controls) from both ends; bytes above
// 0x7F are kept.
std::string_view TrimControls(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20)
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20)
        text.remove_suffix(1);
    return text;
}

}  // namespace

IXMLNode XmlFindChild(const IXMLNode& node, std::string_view name) {
    return node.FindChild(name);
}

IXMLNode XmlFindPath(const IXMLNode& node, std::string_view path) {
    auto lock = LockDoc(node);
    std::optional<std::vector<std::string_view>> steps = SplitPath(path);
    if (!steps)
        return IXMLNode();
    IXMLNode current = node;
    for (std::string_view step : *steps) {
        // A missing step leaves current empty, and the next step returns here. A missing last step
        // returns the empty handle from FindChild.
        if (!current)
            return IXMLNode();
        current = XmlFindChild(current, step);
    }
    return current;
}

IXMLNode XmlNodeByPath(const IXMLNode& node, std::string_view path) {
    auto lock = LockDoc(node);
    std::optional<std::vector<std::string_view>> steps = SplitPath(path);
    if (!node || !steps)
        return IXMLNode();
    // Every step is checked before anything is searched or created, so a bad name anywhere in the
    // path creates nothing.
    for (std::string_view step : *steps) {
        if (!IsValidXmlName(step))
            return IXMLNode();
    }
    // Find the existing part first, so that a path that cannot be completed
    // leaves no half-created steps behind.
    IXMLNode current = node;
    size_t found = 0;
    while (found < steps->size()) {
        IXMLNode next = XmlFindChild(current, (*steps)[found]);
        if (!next)
            break;
        current = next;
        ++found;
    }
    if (found == steps->size())
        return current;
    // A prefix that ends inside a deleted subtree can still be found, but nothing is appended
    // below it.
    if (!current.IsAttached())
        return IXMLNode();
    std::optional<std::string> text = current.Text();
    // Example: for "A/B", where A exists holding text "x", nothing is created and the result is
    // empty. An A with child elements has no text and may get B appended.
    if (text && !text->empty())
        return IXMLNode();
    for (size_t i = found; i < steps->size(); ++i) {
        current = current.AppendChild((*steps)[i]);
        if (!current)
            return IXMLNode();
    }
    return current;
}

bool XmlPathExists(const IXMLNode& node, std::string_view path) {
    return static_cast<bool>(XmlFindPath(node, path));
}

std::string XmlReadString(const IXMLNode& node, std::string_view path, std::string_view defaultValue) {
    auto lock = LockDoc(node);
    IXMLNode element = XmlFindPath(node, path);
    if (!element)
        return std::string(defaultValue);
    std::optional<std::string> text = element.Text();
    return text ? *text : std::string(defaultValue);
}

int32_t XmlReadInt(const IXMLNode& node, std::string_view path, int32_t defaultValue) {
    std::string text = XmlReadString(node, path, "");
    std::string_view digits = TrimControls(text);
    // from_chars takes no leading '+', so one is dropped: "+5" reads 5, while "+-5" keeps its '+'
    // and fails.
    if (digits.size() > 1 && digits.front() == '+' && digits[1] != '-')
        digits.remove_prefix(1);
    if (digits.empty())
        return defaultValue;
    int32_t value = 0;
    // Overflow ("99999999999") and trailing characters ("42abc") both give the default, while "
    // 42\n" reads 42 after trimming.
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 10);
    if (error != std::errc() || end != digits.data() + digits.size())
        return defaultValue;
    return value;
}

bool XmlReadBool(const IXMLNode& node, std::string_view path, bool defaultValue) {
    // The default is passed as "1" or "0", so a missing element falls back through XmlStrToBool to
    // the default. An existing empty element reads false.
    return XmlStrToBool(XmlReadString(node, path, defaultValue ? "1" : "0"));
}

void XmlWriteString(const IXMLNode& node, std::string_view path, std::string_view value) {
    auto lock = LockDoc(node);
    // An empty path would make XmlNodeByPath return node itself, so it is refused here, which
    // keeps node's own text unchanged.
    if (!node || path.empty())
        return;
    IXMLNode element = XmlNodeByPath(node, path);
    // An empty handle, or a target holding child elements, makes SetText return false with nothing
    // written.
    element.SetText(value);
}

void XmlWriteInt(const IXMLNode& node, std::string_view path, int32_t value) {
    XmlWriteString(node, path, std::to_string(value));
}

void XmlWriteBool(const IXMLNode& node, std::string_view path, bool value) {
    XmlWriteString(node, path, value ? "1" : "0");
}

bool XmlStrToBool(std::string_view text) {
    std::string_view word = TrimControls(text);
    for (std::string_view trueWord : kTrueWords) {
        if (EqualsNoCase(word, trueWord))
            return true;
    }
    return false;
}
