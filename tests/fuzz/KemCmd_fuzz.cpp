// Feeds arbitrary bytes, cut into arbitrary chunks, to one connection's
// receive queue, both as a caller's buffer and as the server's own receive
// text. The first input byte chooses the chunking; the rest is the
// stream. Checks: the pending text stays within the bounds, the queue agrees
// with a plain reading of the rules, and every element read back from its own
// text is the same element.

#include "classroom/KemCmdList.h"
#include "tests/support/ReferenceElementParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

std::string TrimmedName(const std::string& name) {
    size_t end = name.size();
    while (end > 0 && static_cast<unsigned char>(name[end - 1]) <= 0x20)
        --end;
    return name.substr(0, end);
}

// GetText writes the name trimmed. A name read from the wire starts with a
// visible character but may end in control characters (only the whole head
// is trimmed); such an element reads back under its trimmed name, and its
// body may then hold that name's end tag, so only the name can be compared.
void CheckRoundTrip(const TKemCmd& cmd) {
    std::string text = cmd.GetText();
    TKemCmdList again;
    Check(again.Feed(text) >= 1);
    const std::unique_ptr<TKemCmd> copy = again.Pop();
    const std::string name = TrimmedName(cmd.Name);
    Check(copy->Name == name);
    if (name != cmd.Name)
        return;
    Check(text.empty() && !again.Pop());
    Check(copy->AttrText() == cmd.AttrText());
    Check(copy->Body() == cmd.Body());
}

// The names that the attribute text seems to carry (the text before each
// "=" after a blank), first to last and back, read from one copy entry by
// entry and from another by the rules alone: the same answers.
void CompareReadingOrders(const TKemCmd& cmd) {
    std::vector<std::string> names;
    const std::string_view attrs = cmd.AttrText();
    for (size_t begin = 0; begin < attrs.size() && names.size() < 8;) {
        const size_t equals = attrs.find('=', begin);
        if (equals == std::string_view::npos)
            break;
        names.emplace_back(attrs.substr(begin, equals - begin));
        const size_t blank = attrs.find(' ', equals);
        if (blank == std::string_view::npos)
            break;
        begin = blank + 1;
    }
    const size_t forward = names.size();
    for (size_t i = forward; i > 0; --i)
        names.push_back(names[i - 1]);
    const TKemCmd values = cmd;
    const TKemCmd presence = cmd;
    const TKemCmd byRules = cmd;
    (void)byRules.HasAttr("");
    for (const std::string& name : names) {
        Check(values.GetAttr(name) == byRules.GetAttr(name));
        Check(presence.HasAttr(name) == byRules.HasAttr(name));
    }
}

void Exercise(const TKemCmd& cmd) {
    CompareReadingOrders(cmd);
    static std::vector<unsigned char> block(65536);
    int length = static_cast<int>(block.size());
    const int result = cmd.GetBodyBytes(block.data(), length);
    Check(result < 0 || (length >= 0 && length <= static_cast<int>(block.size())));
    (void)cmd.GetBodyText();
    for (const char* name : {"pc", "pos", "block", ""}) {
        (void)cmd.GetAttr(name);
        (void)cmd.GetAttrBool(name, true);
        (void)cmd.GetAttrInt64(name, -1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    uint32_t state = data[0];
    const size_t maxChunk = size_t{1} << (data[0] % 17);
    const std::string stream(reinterpret_cast<const char*>(data + 1), size - 1);

    TKemCmdList list;
    TKemCmdList received;  // the server's path: its own text, elements as views
    ReferenceElementParser reference;
    std::string buffer;
    std::string referenceBuffer;
    size_t popped = 0;
    size_t poppedReceived = 0;
    for (size_t pos = 0; pos < stream.size();) {
        state = state * 1103515245u + 12345u;
        const size_t chunk = 1 + (state >> 8) % maxChunk;
        const std::string part = stream.substr(pos, chunk);
        pos += part.size();
        buffer += part;
        referenceBuffer += part;
        list.Feed(buffer);
        reference.Feed(referenceBuffer);
        Check(buffer.size() <= TKemCmd::kMaxPendingBody);
        Check(buffer == referenceBuffer);
        while (const std::unique_ptr<TKemCmd> cmd = list.Pop()) {
            Check(popped < reference.elements.size());
            const ReferenceElement& expected = reference.elements[popped++];
            Check(cmd->Name == expected.name && cmd->AttrText() == expected.attrs && cmd->Body() == expected.body);
            CheckRoundTrip(*cmd);
            Exercise(*cmd);
        }
        Check(popped == reference.elements.size());
        received.Receive(part);
        while (std::unique_ptr<TKemCmd> cmd = received.Pop()) {
            Check(poppedReceived < reference.elements.size());
            const ReferenceElement& expected = reference.elements[poppedReceived++];
            Check(cmd->Name == expected.name && cmd->AttrText() == expected.attrs && cmd->Body() == expected.body);
            Exercise(*cmd);
            received.Recycle(std::move(cmd));
        }
        Check(poppedReceived == reference.elements.size());
        Check(received.Pending() == referenceBuffer.size());
    }
    return 0;
}
