#pragma once
// Hostile peers that hold connections to the console without ever logging
// on, and dial again the moment one is closed: each slot is one connection
// from a loopback address of its own choosing, kept open for as long as the
// flood runs, idle or after saying the same words once (an Identify that
// names nobody, say). One thread serves every slot.

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

class RedialFlood {
public:
    // One slot per source address given (an address may be given several
    // times); each slot is dialled at once. Each connection sends words once
    // it is up (none: it stays idle).
    RedialFlood(uint16_t port, std::vector<std::string> sources, std::string words = {});
    // Stops dialling and closes every connection.
    ~RedialFlood();
    RedialFlood(const RedialFlood&) = delete;
    RedialFlood& operator=(const RedialFlood&) = delete;

    // Connections the console closed (and that were dialled again).
    uint64_t Redials() const { return m_redials.load(); }
    // Slots whose connection is up now.
    int Connected() const { return m_connected.load(); }

    // "127.1.x.y": the nth of many loopback addresses apart from 127.0.0.x.
    static std::string Address(int n);
    // Words for the flood: the Identify of a computer that no list knows,
    // without names, which the console answers by asking for names (in its
    // compact mode, by refusing it).
    static std::string IdentifyOfNobody();

private:
    struct Slot {
        std::string source;
        int fd = -1;
        bool up = false;
    };

    void Run();
    void Dial(size_t index);
    void Drop(size_t index);

    const uint16_t m_port;
    const std::string m_words;
    std::vector<Slot> m_slots;  // the flood's thread only, once it runs
    int m_epoll = -1;
    int m_stopFd = -1;
    std::atomic<uint64_t> m_redials{0};
    std::atomic<int> m_connected{0};
    std::thread m_thread;
};
