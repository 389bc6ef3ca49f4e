#pragma once
// A thin event: signalled or not, waited for with a time limit. Manual-reset
// events stay signalled until reset; auto-reset events release one waiter and
// reset themselves.

#include <cstdint>

class CEvent {
public:
    CEvent(bool manualReset, bool initialState);
    virtual ~CEvent();
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    // True when the event is signalled, and also when the wait fails (an
    // event that could not be created then looks signalled, so a thread that
    // watches it stops); false only when the time ran out. 0 ms tests the
    // state without blocking; plat::kWaitForever waits without limit.
    bool Wait(uint32_t milliseconds);
    void Set();
    void Reset();

    // The descriptor to poll() together with others; -1 when creation failed.
    int Fd() const { return m_fd; }

private:
    int m_fd;
    bool m_manualReset;
};

class CManualResetEvent : public CEvent {
public:
    explicit CManualResetEvent(bool initialState) : CEvent(true, initialState) {}
};
