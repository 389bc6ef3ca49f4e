#pragma once
// One connection's parser state: turns the growing receive text into a
// first-in, first-out queue of complete protocol elements.

#include "classroom/KemCmd.h"

#include <deque>
#include <memory>
#include <string>
#include <string_view>

class TKemCmdList {
public:
    TKemCmdList() = default;
    ~TKemCmdList();
    TKemCmdList(const TKemCmdList&) = delete;
    TKemCmdList& operator=(const TKemCmdList&) = delete;

    // Parses every complete element that buffer holds, queues them and
    // removes the consumed text from buffer; what is left is the start of an
    // element still arriving. Between calls the caller only appends to
    // buffer (or calls Clear). Returns the queue's length. The queued
    // elements own their texts.
    int Feed(std::string& buffer);
    // The server's receive path: the list keeps the receive text itself and
    // appends what arrived; Pop parses the next element from it when the
    // queue is empty, so that each element is handled while its bytes are
    // still warm and text whose connection waits is not parsed at all.
    // Elements parsed so view that text instead of copying it: one handed
    // out by Pop is valid until the next Receive or Clear.
    void Receive(std::string_view arrived);
    // The oldest queued element, else the next one in the received text,
    // handed to the caller; null when none is complete.
    std::unique_ptr<TKemCmd> Pop();
    // An element that is done with: its storage serves a later element.
    void Recycle(std::unique_ptr<TKemCmd> cmd);
    // Drops every queued element and abandons a partly parsed one.
    void Clear();
    void Append(std::unique_ptr<TKemCmd> cmd);

    size_t Size() const { return m_queue.size(); }
    // Bytes of the receive text kept for an element still arriving.
    size_t Pending() const { return m_text.size() - m_consumed; }

private:
    // Parses text from its front; the bytes consumed.
    size_t ParseAll(std::string_view text);
    // The next complete element of the received text, or null.
    std::unique_ptr<TKemCmd> ParseNext();
    std::unique_ptr<TKemCmd> Fresh();

    std::unique_ptr<TKemCmd> m_current;  // the element being parsed
    std::deque<std::unique_ptr<TKemCmd>> m_queue;
    ParseProgress m_progress;  // search positions within the pending text
    // Receive's text; its first m_consumed bytes are elements already
    // handed out, dropped at the next Receive.
    std::string m_text;
    size_t m_consumed = 0;
};
