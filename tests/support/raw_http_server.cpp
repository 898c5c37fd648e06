// The scripted raw loopback server: the test's answer for each request's target.
#include "tests/support/raw_http_server.h"

CVQRawHttpServer::CVQRawHttpServer(Answer answer)
    : m_server([answer = std::move(answer)](const CVQLoopbackRequest& request) {
          return std::optional<std::string>(answer(request.target));
      }) {}

CVQRawHttpServer::~CVQRawHttpServer() {
    Stop();
}

std::string CVQRawHttpServer::Reply(const std::string& head, const std::string& body) {
    return head + "Content-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}
