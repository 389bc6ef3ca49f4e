#pragma once
// One connection's parser state: turns the growing receive text into a
// first-in, first-out queue of complete protocol elements.

#include "classroom/KemCmd.h"

#include <deque>
#include <memory>
#include <string>

class TKemCmdList {
public:
    TKemCmdList() = default;
    ~TKemCmdList();
    TKemCmdList(const TKemCmdList&) = delete;
    TKemCmdList& operator=(const TKemCmdList&) = delete;

    // Parses every complete element that buffer holds, queues them and
    // removes the consumed text from buffer; what is left is the start of an
    // element still arriving. Between calls the caller only appends to
    // buffer (or calls Clear). Returns the queue's length.
    int Feed(std::string& buffer);
    // The oldest queued element, handed to the caller; null when none.
    std::unique_ptr<TKemCmd> Pop();
    // Drops every queued element and abandons a partly parsed one.
    void Clear();
    void Append(std::unique_ptr<TKemCmd> cmd);

    size_t Size() const { return m_queue.size(); }

private:
    std::unique_ptr<TKemCmd> m_current;  // the element being parsed
    std::deque<std::unique_ptr<TKemCmd>> m_queue;
    ParseProgress m_progress;  // search positions within the pending text
};
