#include "classroom/KemCmdList.h"

#include <typeinfo>
#include <utility>

namespace {

// Recycled elements, shared by the lists of one thread (the server thread
// serves every connection), so that a busy class costs no allocation per
// element; handled one by one, few are needed.
constexpr size_t kSpareElements = 64;

std::vector<std::unique_ptr<TKemCmd>>& Spare() {
    thread_local std::vector<std::unique_ptr<TKemCmd>> spare;
    return spare;
}

}  // namespace

TKemCmdList::~TKemCmdList() {
    Clear();
}

std::unique_ptr<TKemCmd> TKemCmdList::Fresh() {
    std::vector<std::unique_ptr<TKemCmd>>& spare = Spare();
    if (spare.empty())
        return std::make_unique<TKemCmd>();
    std::unique_ptr<TKemCmd> cmd = std::move(spare.back());
    spare.pop_back();
    return cmd;
}

// Elements are consumed by offset, so a text of many small elements is
// never moved per element.
size_t TKemCmdList::ParseAll(std::string_view text) {
    size_t offset = 0;
    while (offset < text.size()) {
        if (!m_current)
            m_current = Fresh();
        size_t consumed = 0;
        const bool complete = m_current->ParseFrom(text.substr(offset), consumed, &m_progress);
        offset += consumed;
        if (!complete)
            break;
        Append(std::move(m_current));
    }
    return offset;
}

int TKemCmdList::Feed(std::string& buffer) {
    const size_t offset = ParseAll(buffer);
    for (auto& cmd : m_queue)
        cmd->Detach();
    if (m_current)
        m_current->Detach();
    buffer.erase(0, offset);
    return static_cast<int>(m_queue.size());
}

void TKemCmdList::Receive(std::string_view arrived) {
    // Elements still queued no longer view the text, which moves now.
    for (auto& cmd : m_queue)
        cmd->Detach();
    if (m_consumed > 0) {
        // An element whose head arrived and whose body has not: its head
        // lies in the text that goes.
        if (m_current)
            m_current->Detach();
        m_text.erase(0, m_consumed);
        m_consumed = 0;
    }
    m_text.append(arrived);
}

std::unique_ptr<TKemCmd> TKemCmdList::ParseNext() {
    if (m_consumed >= m_text.size())
        return nullptr;
    if (!m_current)
        m_current = Fresh();
    size_t consumed = 0;
    const bool complete =
        m_current->ParseFrom(std::string_view(m_text).substr(m_consumed), consumed, &m_progress);
    m_consumed += consumed;
    if (!complete)
        return nullptr;
    std::unique_ptr<TKemCmd> cmd = std::move(m_current);
    // The end tag lies in the consumed text and is never read again: a zero
    // byte in place of its "<" lets the decoder read the body where it is.
    const std::string_view body = cmd->BodyView();
    if (!body.empty()) {
        const size_t end = static_cast<size_t>(body.data() - m_text.data()) + body.size();
        if (end < m_consumed && m_text[end] == '<') {
            m_text[end] = '\0';
            cmd->SetBodyViewTerminated();
        }
    }
    return cmd;
}

std::unique_ptr<TKemCmd> TKemCmdList::Pop() {
    if (m_queue.empty())
        return ParseNext();
    std::unique_ptr<TKemCmd> cmd = std::move(m_queue.front());
    m_queue.pop_front();
    return cmd;
}

void TKemCmdList::Recycle(std::unique_ptr<TKemCmd> cmd) {
    std::vector<std::unique_ptr<TKemCmd>>& spare = Spare();
    if (!cmd || spare.size() >= kSpareElements)
        return;
    // Only plain elements: a derived one refills itself on Clear.
    const TKemCmd& element = *cmd;
    if (typeid(element) != typeid(TKemCmd))
        return;
    cmd->TKemCmd::Clear();
    spare.push_back(std::move(cmd));
}

void TKemCmdList::Clear() {
    m_queue.clear();
    if (m_current)
        m_current->Clear();
    m_progress.Reset();
    m_text.clear();
    m_consumed = 0;
}

void TKemCmdList::Append(std::unique_ptr<TKemCmd> cmd) {
    if (cmd)
        m_queue.push_back(std::move(cmd));
}
