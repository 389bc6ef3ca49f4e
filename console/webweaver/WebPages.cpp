#include "console/webweaver/WebPages.h"

#include "base/StringFunctions.h"
#include "console/webweaver/WebWeaverTexts.h"
#include "ui/DesktopOpener.h"
#include "webstore/WebWeaverAddress.h"

std::optional<std::string> WebWeaverPageAddress(const std::string& server) {
    const std::string text = Trim(server);
    if (text.empty()) return std::nullopt;
    return StartsWithHttpScheme(text) ? text : kSecureScheme + text;
}

std::optional<std::string> TfkPageAddress(const std::string& server) {
    const std::string text = StrToLower(Trim(server));
    if (text.empty()) return std::nullopt;
    return StartsWithHttpScheme(text) ? text : kPlainScheme + text;
}

void OpenWebAddress(const std::string& address) { OpenWithDesktop(address, OpenedKind::Page); }

bool OpenTfkPage(const std::string& server) {
    const std::optional<std::string> address = TfkPageAddress(server);
    // An empty server text opens nothing.
    if (!address) return false;
    OpenWebAddress(*address);
    return true;
}
