/*
 * Gathers what the log writer takes from the system: the program's path with a new extension, the
 * short host name, an IPv4 address, %NAME% expansion and creation of a log folder. The functions
 * share no state and none calls another. Each reports failure by its result (an empty string, 0 or
 * false) instead of throwing.
 */
#include "base/LogEnvironment.h"

#include <arpa/inet.h>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <netdb.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace logenv {

std::string ProgramPathWithExtension(const std::string& ext) {
    char buffer[PATH_MAX];
    // readlink writes no NUL, so the returned length alone bounds the text.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    std::string path(buffer, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot in a folder name or a leading dot is kept: for "/a.b/prog" the dot lies before the
    // slash, giving "/a.b/prog.ini".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) path.erase(dot);
    return path + "." + ext;
}

std::string ShortHostName() {
    char buffer[1024] = {};
    if (gethostname(buffer, sizeof buffer - 1) != 0) return {};
    std::string name(buffer);
    const size_t dot = name.find('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

uint32_t ResolveIPv4(const std::string& hostOrAddress) {
    std::string host = hostOrAddress;
    const size_t colon = host.find(':');
    // Only a single colon is cut: "host:514" becomes "host", while text with more colons stays
    // whole and so fails to resolve as IPv4.
    if (colon != std::string::npos && host.find(':', colon + 1) == std::string::npos) host.erase(colon);
    if (host.empty()) return 0;

    in_addr numeric{};
    if (inet_pton(AF_INET, host.c_str(), &numeric) == 1) return numeric.s_addr;

    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* result = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0 || !result) return 0;
    uint32_t address = 0;
    for (const addrinfo* entry = result; entry; entry = entry->ai_next) {
        // The length is checked first so the memcpy never reads past the entry's address.
        if (entry->ai_family == AF_INET && entry->ai_addrlen >= sizeof(sockaddr_in)) {
            sockaddr_in found;
            std::memcpy(&found, entry->ai_addr, sizeof found);
            address = found.sin_addr.s_addr;
            break;
        }
    }
    freeaddrinfo(result);
    return address;
}

std::string ExpandEnvironment(const std::string& text) {
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t open = text.find('%', pos);
        const size_t close = open == std::string::npos ? std::string::npos : text.find('%', open + 1);
        // Text with no closing "%" is copied unchanged: "50%" stays "50%". For "a%HOME%b", open is
        // 1, close is 6 and the name is HOME.
        if (close == std::string::npos) {
            out.append(text, pos, std::string::npos);
            break;
        }
        out.append(text, pos, open - pos);
        const std::string name = text.substr(open + 1, close - open - 1);
        if (const char* value = name.empty() ? nullptr : std::getenv(name.c_str())) out += value;
        pos = close + 1;
    }
    return out;
}

bool CreateParentFolders(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare file name such as "log.txt" has no folder to make, which counts as success.
    if (parent.empty()) return true;
    std::error_code error;
    std::filesystem::create_directories(parent, error);
    return !error;
}

}  // namespace logenv
