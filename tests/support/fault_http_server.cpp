// The fault server's answers.
#include "tests/support/fault_http_server.h"

#include <chrono>
#include <ctime>
#include <thread>

CVQFaultHttpServer::CVQFaultHttpServer()
    : m_server(CVQLoopbackHttpServer::StreamAnswer(
          [this](const CVQLoopbackRequest& request, const CVQLoopbackHttpServer::Writer& send) {
              Answer(request, send);
          })) {}

CVQFaultHttpServer::~CVQFaultHttpServer() {
    // Stop releases the stalls first, so stalled answers return instead of waiting on the stopping
    // server.
    Stop();
}

void CVQFaultHttpServer::Stop() {
    Release();
    m_server.Stop();
}

void CVQFaultHttpServer::Serve(const std::string& path, const std::string& body,
                               std::int64_t lastModified, const std::string& type) {
    std::lock_guard lock(m_lock);
    // operator[] creates the entry when needed and keeps the fault and the bodies count of an
    // existing one.
    File& file = m_files[path];
    file.body = body;
    file.lastModified = lastModified;
    file.type = type;
}

void CVQFaultHttpServer::SetFault(const std::string& path, VQFault fault) {
    std::lock_guard lock(m_lock);
    // A fault set before Serve creates a file with an empty body and type.
    m_files[path].fault = fault;
}

void CVQFaultHttpServer::SetPace(std::size_t bytes, int pauseMs) {
    std::lock_guard lock(m_lock);
    m_paceBytes = bytes;
    m_paceMs = pauseMs;
}

void CVQFaultHttpServer::Release() {
    {
        std::lock_guard lock(m_lock);
        // The flag is never reset, so after a Release later kStall answers no longer stall either.
        m_release = true;
    }
    m_released.notify_all();
}

int CVQFaultHttpServer::Bodies(const std::string& path) const {
    std::lock_guard lock(m_lock);
    const auto found = m_files.find(path);
    return found == m_files.end() ? 0 : found->second.bodies;
}

void CVQFaultHttpServer::Stall() {
    std::unique_lock lock(m_lock);
    // The 20 ms wait re-checks Stopping, since stopping the server does not notify this condition.
    while (!m_release && !m_server.Stopping())
        m_released.wait_for(lock, std::chrono::milliseconds(20));
}

void CVQFaultHttpServer::Answer(const CVQLoopbackRequest& request,
                                const CVQLoopbackHttpServer::Writer& send) {
    // The lock guards the file table only while the answer is prepared; it is released before
    // sending, so a slow or stalled answer never blocks Serve, SetFault or Bodies.
    std::unique_lock lock(m_lock);
    const auto found = m_files.find(request.target);
    if (found == m_files.end()) {
        send("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return;
    }
    File& file = found->second;
    const std::int64_t since = vq::test::ParseHttpDate(request.Header("If-Modified-Since"));
    // 304 only when both times are known and the file is not newer, e.g. Last-Modified 1000 with
    // If-Modified-Since 1000 gives 304, with 999 a 200.
    if (file.lastModified != 0 && since != 0 && file.lastModified <= since) {
        send("HTTP/1.1 304 Not Modified\r\nConnection: close\r\n\r\n");
        return;
    }
    // Counted before the body goes out, so cut short, empty and stalled answers count too.
    ++file.bodies;
    const std::string body = file.body;
    const VQFault fault = file.fault;
    const std::size_t paceBytes = m_paceBytes;
    const int paceMs = m_paceMs;
    std::size_t announced = body.size();
    if (fault == VQFault::kLongLength)
        announced += 100;
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: " + file.type +
                       "\r\nContent-Length: " + std::to_string(announced) + "\r\n";
    if (file.lastModified != 0)
        head += "Last-Modified: " + vq::test::HttpDate(file.lastModified) + "\r\n";
    head += "Connection: close\r\n\r\n";
    lock.unlock();

    // A false send means the client is gone, and nothing more is sent.
    if (!send(head))
        return;
    const std::string_view bytes(body);
    switch (fault) {
    case VQFault::kNone:
    case VQFault::kLongLength:
        send(bytes);
        return;
    case VQFault::kCutShort:
        // Odd sizes round down: a 5-byte body sends 2 bytes.
        send(bytes.substr(0, bytes.size() / 2));
        return;
    case VQFault::kEmptyBody:
        return;
    case VQFault::kStall:
        if (send(bytes.substr(0, bytes.size() / 2)))
            Stall();
        return;
    case VQFault::kSlow:
        // substr clamps the last chunk, e.g. 150 bytes at 64 go out as 64, 64 and 22; the loop
        // stops early once the server is stopping.
        for (std::size_t at = 0; at < bytes.size() && !m_server.Stopping(); at += paceBytes) {
            if (!send(bytes.substr(at, paceBytes)))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(paceMs));
        }
        return;
    }
}

namespace vq::test {

std::string HttpDate(std::int64_t seconds) {
    // gmtime_r gives UTC, as the trailing "GMT" states.
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    ::gmtime_r(&time, &parts);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return text;
}

std::int64_t ParseHttpDate(const std::string& text) {
    std::tm parts{};
    // The format stops before " GMT", so that suffix is left unread; empty or unreadable text
    // gives 0, which Answer reads as no date.
    if (text.empty() || !::strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S", &parts))
        return 0;
    // timegm reads the parts as UTC, matching HttpDate.
    return static_cast<std::int64_t>(::timegm(&parts));
}

} // namespace vq::test
