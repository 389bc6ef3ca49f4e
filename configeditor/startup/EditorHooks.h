#pragma once
// The editor's two hooks into the shared data module and its loading of the
// configuration: only the per-program settings document (OrvVandelK.xml in
// the data folder), never the system configuration, which belongs to the
// console.

#include "schooldata/DataModule.h"

// True at once when the settings are loaded; else loads them quietly and,
// when that fails, recreates them from the template (shown when that fails
// too). When anything throws, both documents are dropped and false returned.
bool LoadEditorConfigs();

// Start-up hook: the data folder and its schools folder, then the settings.
void InitConfig();
// Clean-up hook: frees glbKemXml.
void ExitConfig();

DataModuleHooks EditorDataModuleHooks();
