#include "console/webweaver/StoreTransfer.h"

#include "base/FileDeletion.h"
#include "base/Logger.h"
#include "base/StringFunctions.h"
#include "console/webweaver/WebWeaverTexts.h"
#include "schooldata/MessageBoxes.h"
#include "schooldata/TextHelpers.h"

namespace {

StoreResult RunStoreCall(const BackgroundRunner& run, const std::function<StoreResult()>& call) {
    StoreResult result;
    RunThrough(run, [&] { result = call(); });
    return result;
}

std::string StorePath(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "/" + name;
}

}  // namespace

std::string ImportFailedText(const std::string& name) {
    return std::string(kImportFailedBegin) + name + kImportFailedEnd;
}

std::string ExportFailedText(const std::string& name) {
    return std::string(kExportFailedBegin) + name + kExportFailedEnd;
}

std::string LastPathPart(const std::string& path) {
    std::string trimmed = path;
    while (!trimmed.empty() && (trimmed.back() == '/' || trimmed.back() == '\\')) trimmed.pop_back();
    const size_t cut = trimmed.find_last_of("/\\");
    return cut == std::string::npos ? trimmed : trimmed.substr(cut + 1);
}

int ImportStoreFiles(IStoreSession& session, const std::vector<std::string>& files,
                     const std::string& targetFolder, const BackgroundRunner& run) {
    int imported = 0;
    for (const std::string& file : files) {
        const std::string name = LastPathPart(file);
        // The name comes from the server: it may name one file in the target
        // folder and nothing else.
        const std::string target = targetFolder + "/" + SafeFileName(name);
        const StoreResult result = RunStoreCall(run, [&] { return session.Download(file, target); });
        if (result.Ok()) {
            ++imported;
            LogInfo("ImportStoreFiles: '%s' -> '%s'", file.c_str(), target.c_str());
            continue;
        }
        LogError("ImportStoreFiles( '%s') failed: %s (%s)", file.c_str(), StoreErrorText(result.error),
                 result.detail.c_str());
        FlaggedBox(kErrorCaption, ImportFailedText(name), kMbIconError);
    }
    return imported;
}

ExportCounts ExportFilesToStore(IStoreSession& session, const std::vector<std::string>& localFiles,
                                const std::string& storeFolder, const ExportSteps& steps) {
    ExportCounts counts;
    counts.total = static_cast<int>(localFiles.size());
    int number = 0;
    for (const std::string& local : localFiles) {
        const std::string name = LastPathPart(local);
        if (steps.beforeFile) steps.beforeFile(++number, counts.total, name);
        // Upload is Ok only once the store reports the whole size for it.
        const StoreResult result =
            RunStoreCall(steps.run, [&] { return session.Upload(local, StorePath(storeFolder, name)); });
        if (result.Ok()) {
            ++counts.exported;
            if (!DeleteFileOrDefer(local)) LogError("ExportFilesToStore: '%s' exported but not deleted", local.c_str());
        } else {
            LogError("ExportFilesToStore( '%s') failed: %s (%s); the file stays", local.c_str(),
                     StoreErrorText(result.error), result.detail.c_str());
            FlaggedBox(kErrorCaption, ExportFailedText(name), kMbIconError);
        }
        if (steps.afterFile) steps.afterFile();
    }
    return counts;
}

std::string ExportSummaryText(const ExportCounts& counts) {
    std::string text;
    if (counts.exported == counts.total)
        FormatString(text, kExportAllDone, counts.exported, counts.total);
    else
        FormatString(text, kExportSomeFailed, counts.exported, counts.total, counts.total - counts.exported);
    return text;
}

void ShowExportSummary(const ExportCounts& counts) {
    const unsigned flags = counts.exported == counts.total ? kMbOk : kMbIconError;
    FlaggedBox(kInfoCaption, ExportSummaryText(counts), flags);
}
