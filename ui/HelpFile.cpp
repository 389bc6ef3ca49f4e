#include "ui/HelpFile.h"

#include "base/FileFunctions.h"
#include "base/Logger.h"
#include "base/Paths.h"
#include "schooldata/ProgramStarter.h"

std::string HelpFilePath() {
    const std::string program = ModuleFileName();
    return program.empty() ? std::string() : ReplaceExtension(program, kHelpExtension);
}

std::string QuoteArgument(const std::string& text) {
    // The inverse of the Windows-style split: backslashes count only in front
    // of a quote, where each is doubled and the quote escaped.
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : text) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            out.append(backslashes * 2 + 1, '\\');
        } else {
            out.append(backslashes, '\\');
        }
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\');
    out += '"';
    return out;
}

bool OpenHelpFile() {
    const std::string path = HelpFilePath();
    if (path.empty() || !IsExistingFile(path)) {
        LogInfo("Hilfe: '%s' nicht gefunden", path.c_str());
        return false;
    }
    RunProgram(kDocumentOpener, QuoteArgument(path), false);
    return true;
}
