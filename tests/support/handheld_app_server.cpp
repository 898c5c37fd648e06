// The handheld app stand-in: one request a connection, read in full, answered and closed.
#include "tests/support/handheld_app_server.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string Reply(int status, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: text/html\r\n" +
           "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
}

// Reads until the head is complete and the body holds Content-Length bytes (or the peer ends).
bool ReadRequest(int connection, CVQAppRequest& request, std::size_t& bodyWanted) {
    std::string data;
    char buffer[65536];
    std::size_t headEnd = std::string::npos;
    bodyWanted = 0;
    for (;;) {
        if (headEnd != std::string::npos && data.size() >= headEnd + 4 + bodyWanted)
            break;
        pollfd waiting{connection, POLLIN, 0};
        if (::poll(&waiting, 1, 5000) <= 0)
            return false;
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        data.append(buffer, static_cast<std::size_t>(n));
        if (headEnd == std::string::npos &&
            (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
            request.head = data.substr(0, headEnd + 4);
            std::size_t start = request.head.find("\r\n") + 2;
            const std::string first = request.head.substr(0, start - 2);
            request.method = first.substr(0, first.find(' '));
            request.target = first.substr(first.find(' ') + 1);
            request.target = request.target.substr(0, request.target.rfind(' '));
            while (start < headEnd) {
                const std::size_t end = request.head.find("\r\n", start);
                request.headerLines.push_back(request.head.substr(start, end - start));
                start = end + 2;
            }
            const std::string length = CVQHandheldAppServer::Header(request, "Content-Length");
            bodyWanted = length.empty() ? 0 : std::stoul(length);
        }
    }
    request.body = data.substr(headEnd + 4, bodyWanted);
    return true;
}

} // namespace

CVQHandheldAppServer::CVQHandheldAppServer() {
    SetUploadsValue("yes");
}

CVQHandheldAppServer::~CVQHandheldAppServer() {
    Stop();
}

bool CVQHandheldAppServer::Start() {
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(m_socket, 16) != 0 ||
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return false;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Serve(); });
    return true;
}

void CVQHandheldAppServer::Stop() {
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
}

std::string CVQHandheldAppServer::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
}

void CVQHandheldAppServer::SetUploadsValue(std::string value, bool withTags) {
    std::lock_guard lock(m_lock);
    m_statusPage = "<html><body>Lumora " +
                   (withTags ? "<velloquin_uploads>" + value + "</velloquin_uploads>" : value) +
                   "</body></html>";
}

void CVQHandheldAppServer::RefuseUpload(int number, int status) {
    std::lock_guard lock(m_lock);
    m_refused[number] = status;
}

void CVQHandheldAppServer::HangUpAt(int number) {
    std::lock_guard lock(m_lock);
    m_hangUpAt = number;
}

std::vector<CVQAppRequest> CVQHandheldAppServer::Requests() const {
    std::lock_guard lock(m_lock);
    return m_requests;
}

std::map<std::string, std::string> CVQHandheldAppServer::Files() const {
    std::lock_guard lock(m_lock);
    return m_files;
}

std::vector<std::string> CVQHandheldAppServer::Faults() const {
    std::lock_guard lock(m_lock);
    return m_faults;
}

std::string CVQHandheldAppServer::Header(const CVQAppRequest& request, std::string_view name) {
    const std::string wanted = Lower(name) + ":";
    for (const std::string& line : request.headerLines)
        if (Lower(line.substr(0, wanted.size())) == wanted) {
            std::string value = line.substr(wanted.size());
            return value.substr(value.find_first_not_of(' ') == std::string::npos
                                    ? value.size()
                                    : value.find_first_not_of(' '));
        }
    return {};
}

bool CVQHandheldAppServer::ReadUpload(const std::string& contentType, const std::string& body,
                                      std::string& fileName, std::string& content,
                                      std::string& fault) {
    const std::string prefix = "multipart/form-data; boundary=";
    if (contentType.rfind(prefix, 0) != 0)
        return fault = "not a multipart form: " + contentType, false;
    const std::string boundary = contentType.substr(prefix.size());
    const std::string open = "--" + boundary + "\r\n";
    const std::string close = "\r\n--" + boundary + "--\r\n";
    if (body.rfind(open, 0) != 0 || body.size() < open.size() + close.size() ||
        body.compare(body.size() - close.size(), close.size(), close) != 0)
        return fault = "body not framed by the boundary", false;
    const std::size_t headEnd = body.find("\r\n\r\n", open.size());
    if (headEnd == std::string::npos)
        return fault = "part without a head", false;
    const std::string head = body.substr(open.size(), headEnd - open.size());
    const std::string disposition =
        "Content-Disposition: form-data; name=\"file_name\"; filename=\"";
    if (head.rfind(disposition, 0) != 0)
        return fault = "unexpected part head: " + head, false;
    const std::size_t nameEnd = head.find('"', disposition.size());
    if (nameEnd == std::string::npos || head.compare(nameEnd, 3, "\"\r\n") != 0 ||
        head.find("\r\n", nameEnd + 3) != std::string::npos ||
        head.compare(nameEnd + 3, 14, "Content-Type: ") != 0)
        return fault = "part head with more than its two fields: " + head, false;
    fileName = head.substr(disposition.size(), nameEnd - disposition.size());
    content = body.substr(headEnd + 4, body.size() - close.size() - headEnd - 4);
    // A second part would mean a form field the sender did not mean to send.
    if (content.find("\r\n--" + boundary) != std::string::npos)
        return fault = "more than one form part", false;
    return true;
}

void CVQHandheldAppServer::Serve() {
    while (!m_stop) {
        pollfd waiting{m_socket, POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        const int connection = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        AnswerOne(connection);
        ::close(connection);
    }
}

void CVQHandheldAppServer::AnswerOne(int connection) {
    CVQAppRequest request;
    std::size_t bodyWanted = 0;
    if (!ReadRequest(connection, request, bodyWanted))
        return;
    std::string answer;
    if (request.method == "GET") {
        std::lock_guard lock(m_lock);
        answer = request.target.ends_with("/status.html") ? Reply(200, m_statusPage)
                                                          : Reply(404, "not here");
        m_requests.push_back(request);
    } else {
        int number = 0;
        {
            std::lock_guard lock(m_lock);
            number = m_uploads++;
            m_requests.push_back(request);
            if (number == m_hangUpAt)
                return; // closed without a word, as a handheld that leaves the network
        }
        answer = AnswerPost(request, number);
    }
    // In short steps, so that Stop ends an app that never answers.
    for (int waited = 0; waited < m_delayMs && !m_stop; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (std::size_t sent = 0; sent < answer.size();) {
        const ssize_t n =
            ::send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

std::string CVQHandheldAppServer::AnswerPost(const CVQAppRequest& request, int number) {
    std::string fileName, content, fault;
    std::lock_guard lock(m_lock);
    if (!ReadUpload(Header(request, "Content-Type"), request.body, fileName, content, fault)) {
        m_faults.push_back(fault);
        return Reply(400, fault);
    }
    if (const auto refused = m_refused.find(number); refused != m_refused.end())
        return Reply(refused->second, "refused");
    m_files[fileName] = content;
    return Reply(200, "stored");
}
