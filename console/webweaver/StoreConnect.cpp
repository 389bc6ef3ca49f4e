/*
 * Connects to a class's WebWeaver store over WebDAV and turns the outcome into the teacher's
 * message. It retries and walks up the folder path within one shared time and try budget.
 * ConnectWithFolderWalk calls MapWebWeaverDrive once per folder level. MapWebWeaverDrive checks
 * the logon, builds the https address and calls MapWebDavDrive up to the per-level try count.
 * ConnectBudget holds the deadline and counts the attempts across all levels, and
 * ConnectFailureText with ConnectFailureReason maps the last result to text.
 */
#include "console/webweaver/StoreConnect.h"

#include "base/Logger.h"
#include "webstore/WebWeaverAddress.h"

#include <algorithm>

// The fields are checked in a fixed order, so when several are empty the server is reported first.
LogonField MissingLogonField(const StoreLogon& logon) {
    if (logon.server.empty()) return LogonField::Server;
    if (logon.user.empty()) return LogonField::User;
    if (logon.password.empty()) return LogonField::Password;
    return LogonField::None;
}

const char* MissingLogonFieldText(LogonField field) {
    switch (field) {
    case LogonField::Server: return kNoServer;
    case LogonField::User: return kNoUser;
    case LogonField::Password: return kNoPassword;
    case LogonField::None: break;
    }
    // Only None, or a value outside the enum, reaches the empty text.
    return "";
}

// The deadline is fixed once, at construction. A test may pass its own clock; otherwise
// steady_clock is used.
ConnectBudget::ConnectBudget(const ConnectLimits& limits)
    : m_clock(limits.clock ? limits.clock : [] { return std::chrono::steady_clock::now(); }),
      m_deadline(m_clock() + limits.bound),
      m_tries(limits.triesPerLevel) {}

bool ConnectBudget::TimeLeft() const { return m_clock() < m_deadline; }

std::chrono::milliseconds ConnectBudget::Remaining() const {
    // Clamped at zero, so a deadline that has passed gives 0 ms rather than a negative span.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - m_clock());
    return std::max(left, std::chrono::milliseconds(0));
}

// Only these four errors are worth another try. A refused password, an untrusted certificate or
// any other error ends the attempts at once.
bool IsRetryableStoreError(StoreError error) {
    switch (error) {
    case StoreError::NotFound:
    case StoreError::Unreachable:
    case StoreError::TimedOut:
    case StoreError::Transient: return true;
    default: return false;
    }
}

// Example: "a/b\\c" becomes "a/b", and "a", which has no separator, becomes the root "".
std::string CutLastFolder(const std::string& folder) {
    const size_t cut = folder.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : folder.substr(0, cut);
}

StoreResult MapWebDavDrive(IStoreClient& client, const std::string& address, const std::string& user,
                           const std::string& password, std::unique_ptr<IStoreSession>& session,
                           std::chrono::milliseconds within) {
    const StoreResult result = client.Open(address, user, password, session, within);
    if (result.Ok()) {
        LogInfo("MapWebDavDrive( '%s') connected", address.c_str());
        return result;
    }
    // On failure the session is dropped, so callers can test the pointer alone for success.
    session.reset();
    LogWarning("MapWebDavDrive( '%s') failed: %s (%s)", address.c_str(), StoreErrorText(result.error),
               result.detail.c_str());
    return result;
}

StoreResult MapWebWeaverDrive(IStoreClient& client, const StoreLogon& logon, ConnectBudget& budget,
                              std::unique_ptr<IStoreSession>& session) {
    // Resetting first makes every failing return leave the session null, the early refusals
    // included.
    session.reset();
    if (MissingLogonField(logon) != LogonField::None) return {StoreError::Other, "server, user or password empty"};
    const std::string address = WebWeaverStoreAddress(logon.server, logon.user, logon.folder);
    if (!StartsWithHttpsScheme(address)) {
        LogError("MapWebWeaverDrive( '%s') refused: not https, the password would go out in clear", address.c_str());
        return {StoreError::NotSecure, "not an https address"};
    }
    // Starts as a time-out, so a loop that runs zero times because no time is left reports
    // TimedOut.
    StoreResult result{StoreError::TimedOut, "no time left"};
    // Example: with TriesPerLevel 3 and a retryable error each time, three attempts are made
    // unless the deadline passes first. Each attempt gets only the time still remaining, and all
    // of them add to the budget's attempt count.
    for (int tried = 0; tried < budget.TriesPerLevel() && budget.TimeLeft(); ++tried) {
        ++budget.attempts;
        result = MapWebDavDrive(client, address, logon.user, logon.password, session, budget.Remaining());
        if (result.Ok() || !IsRetryableStoreError(result.error)) break;
    }
    return result;
}

void CancelDrive(std::unique_ptr<IStoreSession>& session) {
    if (!session) return;
    LogInfo("CancelDrive( '%s')", session->Address().c_str());
    session.reset();
}

ConnectOutcome ConnectWithFolderWalk(IStoreClient& client, const StoreLogon& logon, const ConnectLimits& limits) {
    ConnectOutcome outcome;
    ConnectBudget budget(limits);
    StoreLogon level = logon;
    for (;;) {
        outcome.last = MapWebWeaverDrive(client, level, budget, outcome.session);
        if (outcome.session) {
            outcome.folder = level.folder;
            break;
        }
        // The root was the last level; a refusal is not made good by a
        // parent folder.
        if (level.folder.empty() || !IsRetryableStoreError(outcome.last.error)) break;
        if (!budget.TimeLeft()) {
            outcome.outOfTime = true;
            break;
        }
        level.folder = CutLastFolder(level.folder);
    }
    outcome.attempts = budget.attempts;
    // Also set when the last level ended with no time left, so the caller can tell a time-out from
    // a plain failure.
    if (!outcome.session && !budget.TimeLeft()) outcome.outOfTime = true;
    // Only the local copy's password is overwritten; the caller's logon keeps its own.
    std::fill(level.password.begin(), level.password.end(), '\0');
    return outcome;
}

std::string ConnectFailureReason(const StoreResult& result) {
    switch (result.error) {
    case StoreError::None:
    // No error and a cancel give no reason, so a cancel shows the teacher no message.
    case StoreError::Cancelled: return {};
    case StoreError::RefusedPassword: return kReasonRefusedPassword;
    case StoreError::NotFound: return kReasonNotFound;
    case StoreError::Unreachable: return kReasonUnreachable;
    case StoreError::TimedOut: return kReasonTimedOut;
    case StoreError::Transient: return kReasonTransient;
    case StoreError::Untrusted:
        return result.certificate.empty() ? std::string(kReasonUntrusted)
                                          : std::string(kReasonUntrustedSubject) + result.certificate;
    case StoreError::NotSecure: return kReasonNotSecure;
    case StoreError::TooLarge:
    case StoreError::NoSpace:
    case StoreError::Other: break;
    }
    // TooLarge, NoSpace, Other and any unlisted value fall through to the generic text wrapped
    // around the result's detail.
    return std::string(kReasonOtherBegin) + result.detail + kReasonOtherEnd;
}

std::string ConnectFailureText(const ConnectOutcome& outcome) {
    StoreResult last = outcome.last;
    if (last.error == StoreError::Cancelled) return {};
    // When time ran out, a retryable last error is reported as a time-out instead.
    if (outcome.outOfTime && IsRetryableStoreError(last.error)) last.error = StoreError::TimedOut;
    // The reason follows the not-connected line after a CR LF.
    return std::string(kNotConnected) + "\r\n" + ConnectFailureReason(last);
}
