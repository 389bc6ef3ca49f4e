/*
 * Runs the process-wide network start once, whether through the constructor or through Ensure.
 */
#include "base/WinsockStartup.h"

#include "platform/Net.h"

#include <mutex>

CWinsockStartup::CWinsockStartup() {
    Ensure();
}

void CWinsockStartup::Ensure() {
    static std::once_flag once;
    std::call_once(once, [] { plat::IgnoreSigPipe(); });
}
