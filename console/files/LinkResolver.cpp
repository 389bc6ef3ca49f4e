/*
 * Recognises link files by their extension and finds what a link names. A desktop link file is
 * read with a size cap and parsed. A symbolic link is made canonical through std::filesystem.
 */
#include "console/files/LinkResolver.h"

#include "base/FileFunctions.h"
#include "base/StringFunctions.h"
#include "console/files/DesktopLinkParser.h"

#include <filesystem>
#include <system_error>

namespace {

// A link file is a few lines; anything larger is not one of ours.
constexpr size_t kMaxLinkFileBytes = 64 * 1024;

bool EndsWithNoCase(const std::string& text, const std::string& suffix) {
    // The name must be strictly longer than the suffix, so a name that is only ".desktop" is no
    // link file.
    return text.size() > suffix.size() && StrToUpper(text.substr(text.size() - suffix.size())) == StrToUpper(suffix);
}

}  // namespace

bool IsLinkFileName(const std::string& name) {
    return EndsWithNoCase(name, kDesktopLinkExtension) || EndsWithNoCase(name, kWindowsLinkExtension);
}

std::string LinkCaption(const std::string& name) {
    // ".desktop" is tried first; the first suffix that matches is cut off.
    for (const std::string extension : {kDesktopLinkExtension, kWindowsLinkExtension}) {
        if (EndsWithNoCase(name, extension)) return name.substr(0, name.size() - extension.size());
    }
    return name;
}

std::optional<std::string> ReadDesktopLink(const std::string& linkFile) {
    // ".lnk" files end here, so they are never followed.
    if (!EndsWithNoCase(linkFile, kDesktopLinkExtension)) return std::nullopt;
    std::string content;
    if (!ReadWholeFile(linkFile, content, kMaxLinkFileBytes)) return std::nullopt;
    return ParseDesktopLink(content);
}

std::optional<std::string> ResolveSymbolicLink(const std::string& link) {
    std::error_code error;
    // The error_code overload reports a missing target or a loop in `error` instead of throwing.
    const std::filesystem::path target = std::filesystem::canonical(link, error);
    if (error) return std::nullopt;
    return target.string();
}
