#include "classroom/KemCmdList.h"

#include <string_view>
#include <utility>

TKemCmdList::~TKemCmdList() {
    Clear();
}

int TKemCmdList::Feed(std::string& buffer) {
    // Elements are consumed by offset and the buffer is shortened once at the
    // end, so a buffer of many small elements is never moved per element.
    const std::string_view text(buffer);
    size_t offset = 0;
    while (offset < text.size()) {
        if (!m_current)
            m_current = std::make_unique<TKemCmd>();
        size_t consumed = 0;
        const bool complete = m_current->ParseFrom(text.substr(offset), consumed, &m_progress);
        offset += consumed;
        if (!complete)
            break;
        Append(std::move(m_current));
    }
    buffer.erase(0, offset);
    return static_cast<int>(m_queue.size());
}

std::unique_ptr<TKemCmd> TKemCmdList::Pop() {
    if (m_queue.empty())
        return nullptr;
    std::unique_ptr<TKemCmd> cmd = std::move(m_queue.front());
    m_queue.pop_front();
    return cmd;
}

void TKemCmdList::Clear() {
    m_queue.clear();
    if (m_current)
        m_current->Clear();
    m_progress.Reset();
}

void TKemCmdList::Append(std::unique_ptr<TKemCmd> cmd) {
    if (cmd)
        m_queue.push_back(std::move(cmd));
}
