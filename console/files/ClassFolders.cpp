#include "console/files/ClassFolders.h"

#include "schooldata/ConfigFiles.h"
#include "schooldata/KemXml.h"
#include "schooldata/XmlTools.h"

std::string ConsoleClassFolders::DistributeFolder() { return glbKemXml ? glbKemXml->GetAusteilenDir() : ""; }

std::string ConsoleClassFolders::SharedFolder() { return glbKemXml ? glbKemXml->GetAusteilen2Dir() : ""; }

std::string ConsoleClassFolders::ReturnFolder() { return glbKemXml ? glbKemXml->GetZurueckgebenDir() : ""; }

SelectMenuOptions ConsoleClassFolders::MenuOptions() {
    SelectMenuOptions options;
    const IXMLNode config = GetConfigNode();
    options.followLinks = XmlReadBool(config, kFollowLinksKey, false);
    options.useSubDirs = XmlReadBool(config, kUseFilesSubDirsKey, false);
    return options;
}
