/*
 * Reads the three folder paths from glbKemXml, giving "" while it is null, and builds the select
 * menu's options from two boolean settings, freshly on each call.
 */
#include "console/files/ClassFolders.h"

#include "schooldata/KemXml.h"
#include "schooldata/SettingsCatalogue.h"

std::string ConsoleClassFolders::DistributeFolder() { return glbKemXml ? glbKemXml->GetAusteilenDir() : ""; }

std::string ConsoleClassFolders::SharedFolder() { return glbKemXml ? glbKemXml->GetAusteilen2Dir() : ""; }

std::string ConsoleClassFolders::ReturnFolder() { return glbKemXml ? glbKemXml->GetZurueckgebenDir() : ""; }

SelectMenuOptions ConsoleClassFolders::MenuOptions() {
    SelectMenuOptions options;
    options.followLinks = ReadSettingBool(settings::FollowLinks);
    options.useSubDirs = ReadSettingBool(settings::UseFilesSubDirs);
    return options;
}
