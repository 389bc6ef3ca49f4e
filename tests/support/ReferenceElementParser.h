#pragma once
// A deliberately naive reading of the element rules: erase from the front,
// search from the start on every call. Slow, but short enough to check by
// eye, so the tests and the fuzz target can hold the real parser's results
// (elements and the text it leaves) against it for any chunking of a stream.
// Header-only, so that fuzz targets can use it without the test libraries.

#include <cstddef>
#include <string>
#include <vector>

struct ReferenceElement {
    std::string name;
    std::string attrs;
    std::string body;
    bool operator==(const ReferenceElement&) const = default;
};

class ReferenceElementParser {
public:
    static constexpr size_t kMaxPendingHead = 8192;
    static constexpr size_t kMaxPendingBody = 65536;

    std::vector<ReferenceElement> elements;

    void Feed(std::string& buffer) {
        while (!buffer.empty() && ParseOne(buffer)) {
        }
    }

    void Clear() {
        m_pending = false;
        m_element = {};
    }

private:
    static std::string Trim(const std::string& text) {
        size_t begin = 0;
        size_t end = text.size();
        while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20)
            ++begin;
        while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20)
            --end;
        return text.substr(begin, end - begin);
    }

    bool ParseOne(std::string& buffer) {
        if (!m_pending && !ParseHead(buffer))
            return false;
        if (!m_pending)
            return true;
        const std::string tag = "</" + m_element.name + ">";
        const size_t found = buffer.find(tag);
        if (found != std::string::npos) {
            m_element.body = buffer.substr(0, found);
            buffer.erase(0, found + tag.size());
            elements.push_back(m_element);
            Clear();
            return true;
        }
        if (buffer.size() > kMaxPendingBody) {
            Clear();
            buffer.clear();
        }
        return false;
    }

    // True with m_pending false for a complete bodiless element, true with
    // m_pending set when a body follows.
    bool ParseHead(std::string& buffer) {
        for (;;) {
            m_element = {};
            if (buffer.empty())
                return false;
            const size_t open = buffer.find('<');
            if (open == std::string::npos) {
                buffer.clear();
                return false;
            }
            buffer.erase(0, open);
            const size_t close = buffer.find('>');
            if (close == std::string::npos) {
                if (buffer.size() > kMaxPendingHead) {
                    buffer.erase(0, 1);
                    continue;
                }
                return false;
            }
            std::string head = buffer.substr(1, close);
            buffer.erase(0, close + 1);
            bool hasBody = true;
            if (head.size() >= 2 && head.compare(head.size() - 2, 2, "/>") == 0) {
                head.resize(head.size() - 2);
                hasBody = false;
            } else {
                head.resize(head.size() - 1);
            }
            head = Trim(head);
            const size_t blank = head.find(' ');
            m_element.name = head.substr(0, blank);
            if (blank != std::string::npos)
                m_element.attrs = Trim(head.substr(blank + 1));
            // A head of nothing but blanks names no element and is dropped.
            if (m_element.name.empty())
                continue;
            if (!hasBody) {
                elements.push_back(m_element);
                m_element = {};
                return true;
            }
            m_pending = true;
            return true;
        }
    }

    bool m_pending = false;
    ReferenceElement m_element;
};
