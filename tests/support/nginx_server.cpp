// nginx in the foreground as a single process: no master to set users up, no daemon to lose, its
// pid the child's own. nginx cannot take port 0, so a free port is found by binding and
// releasing one, and another is tried when nginx finds it taken after all.
#include "tests/support/nginx_server.h"

#include "tests/support/http_test_server.h"
#include "tests/support/test_files.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Bounds both the wait for nginx to accept on its port and the wait for a reopened access log.
constexpr auto kStartWait = std::chrono::seconds(15);
constexpr int kPortAttempts = 5;

// 127.0.0.1:port as a socket address.
sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A completed TCP connect to the loopback port is taken as nginx being up.
bool Accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    const sockaddr_in address = Loopback(port);
    const bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// One line of the "vqtest" log format.
bool ParseLine(const std::string& line, CVQNginxServer::Request& request) {
    // The fields follow the log_format WriteConfig writes: status, protocol, connection serial,
    // reuse flag, body bytes, then the target, read up to its first blank.
    std::istringstream in(line);
    std::string reused;
    in >> request.status >> request.protocol >> request.connection >> reused >> request.bodyBytes >>
        request.target;
    // Only "r" counts as a resumed session.
    request.sessionReused = reused == "r";
    // A line missing a field fails the stream and TakeRequests drops it.
    return !in.fail();
}

} // namespace

CVQNginxServer::CVQNginxServer(std::string root, std::string serverDirectives)
    : m_root(std::move(root)), m_serverDirectives(std::move(serverDirectives)) {}

CVQNginxServer::~CVQNginxServer() {
    Stop();
}

std::string CVQNginxServer::Program() {
    // PATH is searched first, then the sbin folders, which a user's PATH often lacks; the first
    // executable nginx found wins.
    std::string folders = "/usr/sbin:/usr/local/sbin:/sbin";
    if (const char* path = std::getenv("PATH"))
        folders = std::string(path) + ":" + folders;
    std::istringstream in(folders);
    for (std::string folder; std::getline(in, folder, ':');) {
        const std::string candidate = folder + "/nginx";
        // An empty entry, from "::" or an edge colon, is skipped rather than read as the current
        // folder.
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

void CVQNginxServer::WriteConfig(int port) const {
    std::string temp;
    // Every temporary folder points into the test's own folder, so nginx writes nowhere else.
    for (const char* kind : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
        temp += std::string(kind) + "_temp_path " + File(kind) + ";\n";
    // daemon off and master_process off keep nginx one foreground process whose pid is the
    // child's; the server listens only on loopback at the chosen port, with TLS and HTTP/2.
    const std::string config =
        "daemon off;\nmaster_process off;\nworker_processes 1;\n"
        "pid " +
        File("nginx.pid") + ";\nerror_log " + File("error.log") +
        ";\n"
        "events { worker_connections 256; }\n"
        "http {\n"
        "log_format vqtest '$status $server_protocol $connection $ssl_session_reused "
        "$body_bytes_sent $request_uri';\n"
        "access_log " +
        File("access.log") + " vqtest;\n" + temp +
        "types { text/html html htm; text/css css; image/gif gif; image/png png; }\n"
        "default_type application/octet-stream;\n"
        "server {\n"
        "listen 127.0.0.1:" +
        std::to_string(port) +
        " ssl http2;\n"
        "ssl_certificate " +
        m_certificate.CertFile() +
        ";\n"
        "ssl_certificate_key " +
        m_certificate.KeyFile() +
        ";\n"
        "ssl_session_cache shared:vqtest:1m;\n"
        "root " +
        m_root + ";\n" + m_serverDirectives + "\n}\n}\n";
    // Written again on every attempt, since the port is part of it.
    vq::test::WriteFile(File("nginx.conf"), config);
}

bool CVQNginxServer::Start() {
    m_error.clear();
    // Each failure leaves its reason in m_error for Error().
    if (Program().empty()) {
        m_error = kMissing;
        return false;
    }
    if (!m_certificate.Valid()) {
        m_error = "openssl could not make the test certificate";
        return false;
    }
    // Only a start that failed on a taken port is retried, with a new port, up to kPortAttempts
    // times; any other failure, or a port of 0, ends Start at once.
    for (int attempt = 0; attempt < kPortAttempts; ++attempt) {
        bool portTaken = false;
        const int port = CVQTestHttpServer::UnusedPort(); // free a moment ago
        if (port && StartOnce(port, portTaken))
            return true;
        if (!portTaken)
            return false;
    }
    m_error = "nginx found every port it was given taken";
    return false;
}

bool CVQNginxServer::StartOnce(int port, bool& portTaken) {
    WriteConfig(port);
    // Removed so that an error message read after a failure comes from this attempt only.
    fs::remove(File("error.log"));
    // -e: the error log before the configuration is read is ours too, not the system's.
    m_process = std::make_unique<CVQChildProcess>(Program(),
                                                  std::vector<std::string>{"-p", m_dir.Path() + "/",
                                                                           "-c", File("nginx.conf"),
                                                                           "-e", File("error.log")},
                                                  m_dir.Path());
    if (!m_process->Start()) {
        m_error = "nginx could not be started";
        return false;
    }
    // Checks every 10 ms until nginx accepts, ends, or kStartWait runs out.
    const auto end = std::chrono::steady_clock::now() + kStartWait;
    while (std::chrono::steady_clock::now() < end) {
        if (Accepts(port)) {
            m_port = port;
            return true;
        }
        // A zero wait only asks whether the process has ended; -1 means it still runs.
        if (m_process->Wait(std::chrono::milliseconds(0)) != -1) { // it ended
            m_error = "nginx did not start: " + vq::test::ReadFile(File("error.log")) +
                      m_process->Stderr();
            // The port was free when UnusedPort looked, but something may have taken it since;
            // this message makes Start try another.
            portTaken = m_error.find("Address already in use") != std::string::npos;
            m_process.reset();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_error = "nginx did not answer on its port within 15 seconds";
    m_process.reset(); // kills it
    return false;
}

void CVQNginxServer::Stop() {
    if (!m_process)
        return;
    // SIGTERM asks nginx to end; it gets up to ten seconds before the reset.
    m_process->Signal(SIGTERM);
    m_process->Wait(std::chrono::seconds(10));
    m_process.reset(); // kills one that did not end
    m_port = 0;
}

std::string CVQNginxServer::Url(std::string_view path) const {
    return "https://127.0.0.1:" + std::to_string(m_port) + std::string(path);
}

std::vector<CVQNginxServer::Request> CVQNginxServer::TakeRequests() {
    const std::string log = File("access.log");
    // Each call moves the log to a numbered file, access-1.log, access-2.log and so on, so the
    // lines read are those since the previous call.
    const std::string taken = File("access-" + std::to_string(++m_logsTaken) + ".log");
    std::error_code ec;
    fs::rename(log, taken, ec);
    // When there is no log to rename, nginx is not signalled.
    if (!ec && m_process) {
        // USR1 makes nginx open its logs again: later lines go to a new access.log.
        m_process->Signal(SIGUSR1);
        const auto end = std::chrono::steady_clock::now() + kStartWait;
        // Waiting for the new access.log ensures later requests are logged there and not into the
        // file just renamed.
        while (!fs::exists(log) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::vector<Request> requests;
    std::istringstream in(vq::test::ReadFile(taken));
    for (std::string line; std::getline(in, line);) {
        Request request;
        // Lines that do not parse are left out.
        if (ParseLine(line, request))
            requests.push_back(request);
    }
    return requests;
}
