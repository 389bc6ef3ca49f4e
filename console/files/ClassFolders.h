#pragma once
// The class's folders and the local settings that the files tab reads each
// time it needs them: the distribute folder (made when missing), the shared
// second distribute folder, the return folder, and how the select menu walks
// them. ConsoleClassFolders reads the open class and the program's settings.

#include "console/files/SelectMenu.h"

#include <string>

class IClassFolders {
public:
    virtual ~IClassFolders() = default;
    virtual std::string DistributeFolder() = 0;
    virtual std::string SharedFolder() = 0;
    virtual std::string ReturnFolder() = 0;
    virtual SelectMenuOptions MenuOptions() = 0;
};

class ConsoleClassFolders : public IClassFolders {
public:
    std::string DistributeFolder() override;
    std::string SharedFolder() override;
    std::string ReturnFolder() override;
    SelectMenuOptions MenuOptions() override;
};
