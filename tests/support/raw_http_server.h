// A loopback server that answers every request with bytes the test writes out in full, as a
// hostile server sends them: header values with control characters that a well-behaved server
// library refuses to send. Each connection gets one answer and is closed.
#pragma once

#include "tests/support/loopback_http_server.h"

#include <functional>
#include <string>
#include <string_view>

class CVQRawHttpServer {
public:
    // The whole answer (status line, headers, body) for a request target.
    using Answer = std::function<std::string(const std::string& target)>;

    explicit CVQRawHttpServer(Answer answer);
    ~CVQRawHttpServer();
    CVQRawHttpServer(const CVQRawHttpServer&) = delete;
    CVQRawHttpServer& operator=(const CVQRawHttpServer&) = delete;

    // Binds 127.0.0.1 on a free port and serves on a thread of its own.
    bool Start() { return m_server.Start(); }
    void Stop() { m_server.Stop(); }
    // "http://127.0.0.1:<port>" followed by path.
    std::string Url(std::string_view path) const { return m_server.Url(path); }
    // An answer: the status line and headers as given (each ending in CR LF), then the body's
    // length, "Connection: close" and the body.
    static std::string Reply(const std::string& head, const std::string& body = {});

private:
    CVQLoopbackHttpServer m_server;
};
