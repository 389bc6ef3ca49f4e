/*
 * Lets the console build whether or not the server's command handler header exists; without it,
 * clean-up frees the user list and then the XML data itself.
 */
#include "console/ServerHooks.h"

#include "classroom/KemUserList.h"
#include "schooldata/KemXml.h"

#if __has_include("classroom/SrvCmdHandler.h")
#include "classroom/SrvCmdHandler.h"
#define ORV_HAVE_SRV_CMD_HANDLER 1
#endif

void ConsoleInitCommandHandler() {
#ifdef ORV_HAVE_SRV_CMD_HANDLER
    InitCommandHandler();
#endif
}

void ConsoleDoneServer() {
#ifdef ORV_HAVE_SRV_CMD_HANDLER
    DoneServer();
#else
    delete glbKemUserList;
    glbKemUserList = nullptr;
    delete glbKemXml;
    glbKemXml = nullptr;
#endif
}
