/*
 * Derives the help path from the program's own path and opens it, or reports a missing file in the
 * log and in an error box.
 */
#include "ui/HelpFile.h"

#include "base/FileFunctions.h"
#include "base/Logger.h"
#include "base/Paths.h"
#include "schooldata/MessageBoxes.h"

std::string HelpFilePath() {
    const std::string program = ModuleFileName();
    // An unknown program path gives an empty path, which OpenHelpFile treats as not found.
    return program.empty() ? std::string() : ReplaceExtension(program, kHelpExtension);
}

bool OpenHelpFile() {
    const std::string path = HelpFilePath();
    if (path.empty() || !IsExistingFile(path)) {
        LogInfo("Hilfe: '%s' nicht gefunden", path.c_str());
        ErrorBox(std::string(kHelpMissing) + "\r\n" + path);
        return false;
    }
    return OpenWithDesktop(path, OpenedKind::File);
}
