#pragma once
// The editor's messages about the folders of schools and classes, the same
// on every page.

#include "configeditor/folders/SchoolFolders.h"

#include <string>

// "Das Verzeichnis <folder> ist bereits vorhanden.": the folder of the name
// belongs to another school or class.
std::string FolderTakenMessage(const std::string& folder);

// The folder of the name cannot be made, and on a second line why.
std::string FolderProblemMessage(const std::string& folder, const TFolderCheck& check);

// The question before a class or a school is deleted: "Klasse/Kurs <name>
// löschen?" or "Die Schule <name> löschen?", and when its folder goes with
// it and holds files, how many on a second line.
std::string DeleteClassQuestion(const std::string& display, const std::string& folder, int files);
std::string DeleteSchoolQuestion(const std::string& display, const std::string& folder, int files);

// message, which says that something was not deleted, and when folder,
// which was to go with it, is reached through a link, why on a second line.
std::string NotDeletedMessage(const std::string& message, const std::string& folder);
