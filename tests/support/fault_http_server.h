// A loopback HTTP server whose answers fail as real servers and networks do: a body cut short
// or never sent, a Content-Length longer than the body, an answer that stalls halfway or
// trickles in. It serves files with a Last-Modified time and answers If-Modified-Since as a
// static server does, so that updates can be tested against it.
#pragma once

#include "tests/support/loopback_http_server.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

enum class VQFault {
    kNone,
    kCutShort,   // the whole length announced, half the body sent, the connection closed
    kEmptyBody,  // the whole length announced, no byte of the body sent
    kLongLength, // a length announced beyond the body, the whole body sent
    kStall,      // half the body sent, then nothing until Release or Stop
    kSlow,       // the body sent a few bytes at a time (see SetPace)
};

class CVQFaultHttpServer {
public:
    CVQFaultHttpServer();
    ~CVQFaultHttpServer();
    CVQFaultHttpServer(const CVQFaultHttpServer&) = delete;
    CVQFaultHttpServer& operator=(const CVQFaultHttpServer&) = delete;

    bool Start() { return m_server.Start(); }
    void Stop();
    std::string Url(std::string_view path) const { return m_server.Url(path); }

    // The file at path: its body and its Last-Modified (seconds since 1970, 0 for none).
    void Serve(const std::string& path, const std::string& body, std::int64_t lastModified,
               const std::string& type = "text/html");
    // The fault of the file's next answers.
    void SetFault(const std::string& path, VQFault fault);
    // kSlow: bytes sent at a time and the pause after each.
    void SetPace(std::size_t bytes, int pauseMs);
    // Ends every stall.
    void Release();
    // GET requests for path that got a body (200), and all requests for it.
    int Bodies(const std::string& path) const;

private:
    struct File {
        std::string body;
        std::int64_t lastModified = 0;
        std::string type;
        VQFault fault = VQFault::kNone;
        int bodies = 0;
    };
    void Answer(const CVQLoopbackRequest& request, const CVQLoopbackHttpServer::Writer& send);
    void Stall();

    mutable std::mutex m_lock;
    std::condition_variable m_released;
    bool m_release = false;
    std::map<std::string, File> m_files;
    std::size_t m_paceBytes = 64;
    int m_paceMs = 10;
    CVQLoopbackHttpServer m_server;
};

namespace vq::test {

// "Sun, 06 Nov 1994 08:49:37 GMT" for seconds since 1970, and back (0 when it cannot be read).
std::string HttpDate(std::int64_t seconds);
std::int64_t ParseHttpDate(const std::string& text);

} // namespace vq::test
