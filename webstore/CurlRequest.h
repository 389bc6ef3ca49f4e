#pragma once
// The parts of one libcurl request that the store client shares among its
// calls: the run of a request on a multi handle that also waits for the
// cancel, so that "Abbrechen" ends it at once; the judgement of how it went
// (a refused password, an unreachable server, a silent one, an untrusted
// certificate); the reading of an untrusted certificate's subject; and the
// sink that bounds what a download may write.
//
// Internal to webstore/.

#include "base/FreeSpaceWatch.h"
#include "webstore/StoreCancel.h"
#include "webstore/StoreClient.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include <curl/curl.h>

struct CurlEasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct CurlMultiDeleter {
    void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};
using CurlHandle = std::unique_ptr<CURL, CurlEasyDeleter>;
using CurlMulti = std::unique_ptr<CURLM, CurlMultiDeleter>;

// Where a download's bytes go: the open file, up to limit bytes, and only
// while the file's disk keeps its free-space floor (FreeSpaceWatch).
class DownloadSink {
public:
    // floor: the free bytes to keep, or FreeSpaceWatch::kAutomaticFloor.
    DownloadSink(int fd, int64_t limit, int64_t floor) : m_fd(fd), m_limit(limit), m_space(floor) {}

    // Whether bytes more may be written and still leave the floor free; a
    // disk that cannot tell does not stop the download (the write fails
    // when it is full).
    bool HasRoomFor(int64_t bytes);
    // Writes the bytes; false stops the transfer, with Stop() saying why.
    bool Write(const char* data, size_t bytes);

    // None while the sink takes bytes.
    const StoreResult& Stop() const { return m_stop; }
    int64_t Written() const { return m_written; }

private:
    const int m_fd;
    const int64_t m_limit;
    FreeSpaceWatch m_space;
    int64_t m_written = 0;
    StoreResult m_stop;
};

// What one request brought back.
struct Exchange {
    CURL* handle = nullptr;
    CURLcode code = CURLE_OK;
    long status = 0;
    bool cancelled = false;
    std::string body;
    size_t maxBody = 0;
    bool bodyTooLong = false;
    DownloadSink* sink = nullptr;  // a download's target
    char error[CURL_ERROR_SIZE] = {};
};

// Runs the prepared request of exchange.handle on multi until it ends, its
// own time-outs end it or cancel is set (then exchange.cancelled).
void PerformOnMulti(CURLM* multi, Exchange& exchange, const StoreCancel& cancel);

// How the request went, the status expected of a success given.
StoreResult JudgeExchange(const Exchange& exchange, std::initializer_list<long> expected);

// The subject of the certificate that the server at url shows, read over a
// connection of its own that checks nothing and sends no request (so no
// password goes to a server that is not trusted); "" when it cannot be read
// within limitMs. One line of printable text, at most a few hundred bytes.
std::string ReadCertificateSubject(const std::string& url, long connectMs, long limitMs, const StoreCancel& cancel);
