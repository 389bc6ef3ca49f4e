#pragma once
// The simulated student's own reading and writing of protocol elements,
// written apart from the console's parser on purpose: a fault shared by both
// sides would otherwise pass every test. It follows the wire forms exactly:
//   <Pong />   <Ping pingtime="MzA="/>   <Identify identified="MQ==">Ym9keQ==</Identify>
// Values are bytes as they travel (Windows-1252 for texts); no conversion.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using WireAttrs = std::vector<std::pair<std::string, std::string>>;

struct WireElement {
    std::string name;
    WireAttrs attrs;   // decoded values, in the order they arrived
    std::string body;  // decoded bytes; empty when there is none
    std::string raw;   // the element's text as it arrived

    bool Has(std::string_view attr) const;
    std::string Attr(std::string_view attr) const;
    int64_t AttrInt(std::string_view attr, int64_t defaultValue) const;
};

std::string WireBase64Encode(std::string_view bytes);
// False for text that is not Base64; blanks and line ends are skipped.
bool WireBase64Decode(std::string_view text, std::string& out);

// Attributes with an empty value are left out, as the protocol wants.
std::string WriteWireElement(std::string_view name, const WireAttrs& attrs = {}, std::string_view body = {});

// Splits a received byte stream into elements. Text outside elements is
// skipped; an element is taken only when complete.
class WireReader {
public:
    void Feed(const char* bytes, size_t count);
    std::optional<WireElement> Next();
    size_t Buffered() const { return m_buffer.size() - m_offset; }

private:
    std::string m_buffer;
    size_t m_offset = 0;
};
