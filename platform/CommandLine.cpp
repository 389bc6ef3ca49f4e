#include "platform/CommandLine.h"

namespace plat {

std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> args;
    std::string current;
    bool inArgument = false;
    int quotes = 0;  // 1 inside a quoted run; counts a run of quotes up to 3
    size_t backslashes = 0;
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if ((c == ' ' || c == '\t') && quotes == 0) {
            if (inArgument) args.push_back(std::move(current));
            current.clear();
            inArgument = false;
            backslashes = 0;
            ++i;
            continue;
        }
        inArgument = true;
        if (c == '\\') {
            current += c;
            ++backslashes;
            ++i;
            continue;
        }
        if (c != '"') {
            current += c;
            backslashes = 0;
            ++i;
            continue;
        }
        // A quote: the backslashes before it were kept literally so far.
        current.resize(current.size() - backslashes / 2);
        if (backslashes % 2 == 1) {
            current.back() = '"';
        } else {
            ++quotes;
        }
        backslashes = 0;
        ++i;
        // Further quotes right after it: every third is a literal quote.
        while (i < line.size() && line[i] == '"') {
            if (++quotes == 3) {
                current += '"';
                quotes = 0;
            }
            ++i;
        }
        if (quotes == 2) quotes = 0;
    }
    if (inArgument) args.push_back(std::move(current));
    return args;
}

}  // namespace plat
