#pragma once
// Program-level control of the log. Each program makes one AutoLogger as the
// first object of main(), so the outputs are open before anything else runs
// and closed after everything else has gone.

// Reads section "SYSLOG" of the program INI file and opens the outputs it
// enables (the syslog server only with withNetwork). Does nothing when the
// writer lock stays taken for 5 seconds.
void OpenLog(bool withNetwork);
// Closes every output; later records are dropped.
void CloseLog();

class AutoLogger {
public:
    AutoLogger() { OpenLog(true); }
    ~AutoLogger() { CloseLog(); }
    AutoLogger(const AutoLogger&) = delete;
    AutoLogger& operator=(const AutoLogger&) = delete;
};
