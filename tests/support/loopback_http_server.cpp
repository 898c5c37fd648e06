// The loopback server's loop: one request a connection, read in full, answered and closed.
#include "tests/support/loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Lowers each byte through unsigned char, so bytes above 127 never reach tolower as negative
// values; Header relies on it to compare names without regard to case.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Splits the head (ending in the blank line) into the request line's parts and header lines.
void ReadHead(std::string head, CVQLoopbackRequest& request) {
    request.head = std::move(head);
    // The head always ends in the blank line, so headEnd is where the final "\r\n\r\n" begins; the
    // loop stops there and never records the empty line as a header.
    const std::size_t headEnd = request.head.size() - 4;
    std::size_t start = request.head.find("\r\n") + 2;
    const std::string first = request.head.substr(0, start - 2);
    request.method = first.substr(0, first.find(' '));
    // The target is everything after the first space, cut at the last one: "GET /a b HTTP/1.1"
    // gives "/a b".
    request.target = first.substr(first.find(' ') + 1);
    request.target = request.target.substr(0, request.target.rfind(' '));
    while (start < headEnd) {
        const std::size_t end = request.head.find("\r\n", start);
        request.headerLines.push_back(request.head.substr(start, end - start));
        start = end + 2;
    }
}

// Reads until the head is complete and the body holds Content-Length bytes; false when the
// peer ends or stays silent first.
bool ReadRequest(int connection, CVQLoopbackRequest& request) {
    std::string data;
    char buffer[65536];
    // headEnd stays npos until the blank line is seen; after that the loop wants the whole head
    // plus bodyWanted bytes, e.g. a 100-byte head with Content-Length 10 needs 110 bytes in data.
    std::size_t headEnd = std::string::npos;
    std::size_t bodyWanted = 0;
    while (headEnd == std::string::npos || data.size() < headEnd + 4 + bodyWanted) {
        pollfd waiting{connection, POLLIN, 0};
        // Five seconds without data, or a poll error, abandons the request; AnswerOne then sends
        // nothing before the connection is closed.
        if (::poll(&waiting, 1, 5000) <= 0)
            return false;
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        data.append(buffer, static_cast<std::size_t>(n));
        // The head is parsed once, the first time the blank line shows up in what has been read;
        // later reads only add body bytes.
        if (headEnd == std::string::npos &&
            (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
            ReadHead(data.substr(0, headEnd + 4), request);
            const std::string length = request.Header("Content-Length");
            // Without Content-Length the body counts as empty, so the request is complete as soon
            // as its head is.
            bodyWanted = length.empty() ? 0 : std::stoul(length);
        }
    }
    // Bytes read beyond the announced length are dropped.
    request.body = data.substr(headEnd + 4, bodyWanted);
    return true;
}

bool SendAll(int connection, std::string_view answer) {
    for (std::size_t sent = 0; sent < answer.size();) {
        const ssize_t n =
            ::send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

std::string CVQLoopbackRequest::Header(std::string_view name) const {
    // The colon is part of the match, so asking for "Content-Length" never matches a header whose
    // name only begins with it.
    const std::string wanted = Lower(name) + ":";
    for (const std::string& line : headerLines)
        if (Lower(line.substr(0, wanted.size())) == wanted) {
            const std::string value = line.substr(wanted.size());
            // Only spaces before the value are skipped; anything after it stays as received.
            const std::size_t start = value.find_first_not_of(' ');
            return start == std::string::npos ? std::string() : value.substr(start);
        }
    return {};
}

CVQLoopbackHttpServer::CVQLoopbackHttpServer(Answer answer) : m_answer(std::move(answer)) {}

CVQLoopbackHttpServer::CVQLoopbackHttpServer(StreamAnswer answer) : m_stream(std::move(answer)) {}

CVQLoopbackHttpServer::~CVQLoopbackHttpServer() {
    Stop();
}

bool CVQLoopbackHttpServer::Start() {
    // The zeroed port asks the system for a free one; getsockname then reads back which, and
    // m_port keeps it for Url.
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // On any failure no thread is started; a socket already opened stays in m_socket until Stop
    // closes it.
    if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(m_socket, 16) != 0 ||
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return false;
    m_port = ntohs(address.sin_port);
    // Serve runs on its own thread and watches m_stop, which Stop sets before joining.
    m_thread = std::thread([this] { Serve(); });
    return true;
}

void CVQLoopbackHttpServer::Stop() {
    // Setting m_stop first lets Serve notice it within its 50 ms poll; the join waits for an
    // answer in progress, and only then is the listening socket closed.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
}

std::string CVQLoopbackHttpServer::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
}

void CVQLoopbackHttpServer::Serve() {
    // Connections are served one at a time, so a slow answer holds back every later connection.
    while (!m_stop) {
        pollfd waiting{m_socket, POLLIN, 0};
        // The short timeout bounds how long Stop waits when nobody connects.
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        const int connection = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        AnswerOne(connection);
        ::close(connection);
    }
}

void CVQLoopbackHttpServer::AnswerOne(int connection) {
    CVQLoopbackRequest request;
    if (!ReadRequest(connection, request))
        return;
    // When the stream form was given it handles every request and m_answer is never called.
    if (m_stream) {
        m_stream(request,
                 [connection](std::string_view bytes) { return SendAll(connection, bytes); });
        return;
    }
    // An empty optional sends nothing; the connection is closed anyway, so the peer sees it end
    // without an answer.
    if (const std::optional<std::string> answer = m_answer(request))
        SendAll(connection, *answer);
}
