/*
 * Creates two named mutexes through plat::NamedMutex objects kept in function-local statics, so
 * each stays held until the program ends unless closed. A create that does not report Created is
 * logged with the server or common text set and gives false. Only the common mutex has a close
 * function here.
 */
#include "base/KemMutex.h"

#include "base/Logger.h"
#include "platform/NamedMutex.h"

namespace {

struct MutexTexts {
    const char* alreadyExists;
    const char* accessDenied;
    const char* failed;
};

constexpr MutexTexts kServerTexts = {
    "CreateMutex Server ERROR_ALREADY_EXISTS\n",
    "CreateMutex Server ERROR_ACCESS_DENIED\n",
    "CreateMutex Server FAILED\n",
};
constexpr MutexTexts kCommonTexts = {
    "CreateMutex ERROR_ALREADY_EXISTS\n",
    "CreateMutex ERROR_ACCESS_DENIED\n",
    "CreateMutex FAILED\n",
};

// One holder per mutex: the console keeps its own until it ends and can still
// release the student program's mutex on its own.
plat::NamedMutex& ServerMutex() {
    static plat::NamedMutex mutex;
    return mutex;
}

plat::NamedMutex& CommonMutex() {
    static plat::NamedMutex mutex;
    return mutex;
}

bool CreateOwned(plat::NamedMutex& mutex, const char* name, const MutexTexts& texts) {
    // The switch has no default, so any Result value not listed here also ends in false, with no
    // log line.
    switch (mutex.Create(name)) {
        case plat::NamedMutex::Result::Created: return true;
        case plat::NamedMutex::Result::AlreadyExists: LogError("%s", texts.alreadyExists); break;
        case plat::NamedMutex::Result::AccessDenied: LogError("%s", texts.accessDenied); break;
        case plat::NamedMutex::Result::Failed: LogError("%s", texts.failed); break;
    }
    return false;
}

}  // namespace

bool CreateServerMutex() { return CreateOwned(ServerMutex(), kServerMutexName, kServerTexts); }

bool CreateCommonMutex() { return CreateOwned(CommonMutex(), kCommonMutexName, kCommonTexts); }

void CloseCommonMutex() { CommonMutex().Close(); }
