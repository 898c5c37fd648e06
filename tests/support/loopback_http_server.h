// The common part of the scripted loopback HTTP servers of the tests: binds 127.0.0.1 on a free
// port, accepts one connection at a time on a thread of its own, reads one request in full
// (head, then Content-Length bytes of body), sends the answer the owner gives and closes.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct CVQLoopbackRequest {
    std::string method;
    std::string target;
    std::vector<std::string> headerLines; // as received, without line ends
    std::string head;                     // the request head, byte for byte
    std::string body;

    // The value of a header (first of that name, ignoring case); empty for none.
    std::string Header(std::string_view name) const;
};

class CVQLoopbackHttpServer {
public:
    // The bytes to send for a request; none closes the connection without a word.
    using Answer = std::function<std::optional<std::string>(const CVQLoopbackRequest& request)>;

    // Sends bytes of an answer as they are given; false once the peer is gone.
    using Writer = std::function<bool(std::string_view bytes)>;
    // Writes the answer itself, as slowly or as short as it likes; the connection is closed
    // when it returns.
    using StreamAnswer = std::function<void(const CVQLoopbackRequest& request, const Writer& send)>;

    explicit CVQLoopbackHttpServer(Answer answer);
    explicit CVQLoopbackHttpServer(StreamAnswer answer);
    ~CVQLoopbackHttpServer();
    CVQLoopbackHttpServer(const CVQLoopbackHttpServer&) = delete;
    CVQLoopbackHttpServer& operator=(const CVQLoopbackHttpServer&) = delete;

    bool Start();
    // Waits for the answer being sent, if any; the answer function is not called afterwards.
    void Stop();
    // True once Stop was called: an answer that waits checks it to end early.
    bool Stopping() const { return m_stop; }
    // "http://127.0.0.1:<port>" followed by path.
    std::string Url(std::string_view path) const;

private:
    void Serve();
    void AnswerOne(int connection);

    Answer m_answer;
    StreamAnswer m_stream;
    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
