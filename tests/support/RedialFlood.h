#pragma once
// Hostile peers that hold connections to the console without ever logging
// on, and dial again the moment one is closed: each slot is one connection
// from a loopback address of its own choosing, kept open for as long as the
// flood runs, idle or after the same first words on each connection (an
// Identify without names, one with names on no list). One thread serves
// every slot, and reads and drops what the console sends.

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

class RedialFlood {
public:
    // One slot per source address given (an address may be given several
    // times); each slot is dialled at once, and firstWords, when not empty,
    // sent on each connection as soon as it is up.
    RedialFlood(uint16_t port, std::vector<std::string> sources, std::string firstWords = {});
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
    const std::string m_firstWords;
    std::vector<Slot> m_slots;  // the flood's thread only, once it runs
    int m_epoll = -1;
    int m_stopFd = -1;
    std::atomic<uint64_t> m_redials{0};
    std::atomic<int> m_connected{0};
    std::thread m_thread;
};
