// nginx serving a folder over HTTPS with HTTP/2 for one test: a real server that offers h2, TLS
// session resumption and entity tags as sites do. It runs as the test's user, with its
// configuration, certificate, logs and temporary files in a folder of its own, and its access log
// tells for every request the protocol, the connection, whether the TLS session was resumed and
// the body bytes sent.
#pragma once

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_certificate.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CVQNginxServer {
public:
    struct Request {
        int status = 0;
        std::string protocol;   // "HTTP/2.0", "HTTP/1.1"
        long long connection{}; // nginx's serial number: the same for requests of one connection
        bool sessionReused = false;
        long long bodyBytes = 0;
        std::string target;
    };

    // root: the folder served. serverDirectives: more lines for the server block, such as
    // "keepalive_requests 3;".
    explicit CVQNginxServer(std::string root, std::string serverDirectives = {});
    ~CVQNginxServer();
    CVQNginxServer(const CVQNginxServer&) = delete;
    CVQNginxServer& operator=(const CVQNginxServer&) = delete;

    // The nginx program, looked for on PATH and in the sbin folders; empty when it is missing.
    static std::string Program();
    // Why a test cannot run when Program() is empty.
    static constexpr const char* kMissing =
        "nginx is not installed (scripts/install-deps installs it): the HTTP/2 copy is not tested";

    // Serves on a free loopback port; false with Error() when nginx did not start.
    bool Start();
    void Stop();
    const std::string& Error() const { return m_error; }
    // "https://127.0.0.1:<port>" followed by path.
    std::string Url(std::string_view path) const;
    // The certificate a client has to trust (SSL_CERT_FILE).
    const std::string& CertFile() const { return m_certificate.CertFile(); }
    const std::string& KeyFile() const { return m_certificate.KeyFile(); }

    // The requests nginx logged since the start or the last call, in the order it finished them.
    // nginx writes a request's line in the same step in which it sends the request's last bytes,
    // so once a client has its answers their lines are here.
    std::vector<Request> TakeRequests();

private:
    bool StartOnce(int port, bool& portTaken);
    void WriteConfig(int port) const;
    std::string File(const std::string& name) const { return m_dir.File(name); }

    CVQTempDir m_dir;
    CVQTestCertificate m_certificate;
    std::string m_root;
    std::string m_serverDirectives;
    std::unique_ptr<CVQChildProcess> m_process;
    int m_port = 0;
    int m_logsTaken = 0;
    std::string m_error;
};
