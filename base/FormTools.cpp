/*
 * Joins the text's lines with "<br>", breaking at CR, LF or CR LF.
 */
#include "base/FormTools.h"

std::string TextToHtmlLines(const std::string& text) {
    std::string result;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (start > 0) result += "<br>";
        if (end == std::string::npos) {
            result.append(text, start, std::string::npos);
            break;
        }
        result.append(text, start, end - start);
        // CR LF is one break, so "a\r\nb" gives "a<br>b", not "a<br><br>b".
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return result;
}
