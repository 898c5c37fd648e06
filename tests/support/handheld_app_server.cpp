// The handheld app stand-in's answers: the status page, each form upload stored or refused.
#include "tests/support/handheld_app_server.h"

#include <chrono>
#include <thread>

namespace {

// The reason phrase is "X" for every status, so only the number carries meaning.
std::string Reply(int status, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: text/html\r\n" +
           "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
}

} // namespace

CVQHandheldAppServer::CVQHandheldAppServer()
    : m_server([this](const CVQAppRequest& request) { return Answer(request); }) {
    SetUploadsValue("yes");
}

CVQHandheldAppServer::~CVQHandheldAppServer() {
    Stop();
}

bool CVQHandheldAppServer::Start() {
    return m_server.Start();
}

void CVQHandheldAppServer::Stop() {
    m_server.Stop();
}

void CVQHandheldAppServer::SetUploadsValue(std::string value, bool withTags) {
    std::lock_guard lock(m_lock);
    // Without tags the value stands bare in the page, e.g. "yes" instead of the tagged form.
    m_statusPage = "<html><body>Lumora " +
                   (withTags ? "<velloquin_uploads>" + value + "</velloquin_uploads>" : value) +
                   "</body></html>";
}

void CVQHandheldAppServer::RefuseUpload(int number, int status) {
    std::lock_guard lock(m_lock);
    // number counts every non-GET request from 0, malformed ones included.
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

bool CVQHandheldAppServer::ReadUpload(const std::string& contentType, const std::string& body,
                                      std::string& fileName, std::string& content,
                                      std::string& fault) {
    const std::string prefix = "multipart/form-data; boundary=";
    if (contentType.rfind(prefix, 0) != 0)
        return fault = "not a multipart form: " + contentType, false;
    const std::string boundary = contentType.substr(prefix.size());
    const std::string open = "--" + boundary + "\r\n";
    const std::string close = "\r\n--" + boundary + "--\r\n";
    // The size check comes first, so the compare never reaches before the body's start; e.g.
    // boundary "b" needs the body to begin "--b\r\n" and end "\r\n--b--\r\n".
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
    // The head must be the disposition line, closed by a quote and CRLF, followed by exactly one
    // Content-Type line with no further CRLF.
    if (nameEnd == std::string::npos || head.compare(nameEnd, 3, "\"\r\n") != 0 ||
        head.find("\r\n", nameEnd + 3) != std::string::npos ||
        head.compare(nameEnd + 3, 14, "Content-Type: ") != 0)
        return fault = "part head with more than its two fields: " + head, false;
    fileName = head.substr(disposition.size(), nameEnd - disposition.size());
    // The content is everything between the blank line after the head and the closing delimiter.
    content = body.substr(headEnd + 4, body.size() - close.size() - headEnd - 4);
    // A second part would mean a form field the sender did not mean to send.
    if (content.find("\r\n--" + boundary) != std::string::npos)
        return fault = "more than one form part", false;
    return true;
}

std::optional<std::string> CVQHandheldAppServer::Answer(const CVQAppRequest& request) {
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
            // The number is taken before anything else, so HangUpAt and RefuseUpload count every
            // non-GET request, in arrival order.
            number = m_uploads++;
            m_requests.push_back(request);
            if (number == m_hangUpAt)
                return std::nullopt; // closed without a word, as a handheld that leaves the network
        }
        answer = AnswerPost(request, number);
    }
    // In short steps, so that Stop ends an app that never answers.
    for (int waited = 0; waited < m_delayMs && !m_server.Stopping(); waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return answer;
}

std::string CVQHandheldAppServer::AnswerPost(const CVQAppRequest& request, int number) {
    std::string fileName, content, fault;
    std::lock_guard lock(m_lock);
    // A malformed upload gets 400 and a recorded fault even when its number is one to refuse.
    if (!ReadUpload(Header(request, "Content-Type"), request.body, fileName, content, fault)) {
        m_faults.push_back(fault);
        return Reply(400, fault);
    }
    if (const auto refused = m_refused.find(number); refused != m_refused.end())
        return Reply(refused->second, "refused");
    // A later upload with the same file name replaces the stored content.
    m_files[fileName] = content;
    return Reply(200, "stored");
}
