/*
 * Provides the editor's start-up and clean-up hooks for the data module: start-up prepares the
 * application directories and loads the settings, and clean-up deletes glbKemXml.
 */
#include "configeditor/startup/EditorHooks.h"

#include "base/Logger.h"
#include "schooldata/AppPaths.h"
#include "schooldata/ConfigFiles.h"
#include "schooldata/KemXml.h"

#include <exception>

// Returns at once when ApplicationConfigRoot is set. Otherwise it calls LoadConfig(true, false)
// only when LoadConfig(false, true) fails. When anything throws, both documents are released.
bool LoadEditorConfigs() {
    try {
        if (ApplicationConfigRoot())
            return true;
        return LoadConfig(false, true) || LoadConfig(true, false);
    } catch (const std::exception& e) {
        LogError("LoadEditorConfigs failed: %s", e.what());
    } catch (...) {
        LogError("LoadEditorConfigs failed");
    }
    ReleaseConfigs();
    return false;
}

void InitConfig() {
    LogDebug("InitConfig: setupApplicationDirectorys");
    setupApplicationDirectorys();
    LogDebug("InitConfig: LoadConfig");
    // The load result is not checked here.
    LoadEditorConfigs();
}

void ExitConfig() {
    delete glbKemXml;
    glbKemXml = nullptr;
}

DataModuleHooks EditorDataModuleHooks() {
    DataModuleHooks hooks;
    hooks.startUp = InitConfig;
    hooks.cleanUp = ExitConfig;
    return hooks;
}
