// A loopback stand-in of the handheld app while it shares files: it answers the status page,
// receives one multipart POST per file, keeps every request's bytes for the tests to check, and
// stores each file under the name its form part gives. It can refuse a file, hang up in the
// middle of one, or answer slowly.
#pragma once

#include "tests/support/loopback_http_server.h"

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using CVQAppRequest = CVQLoopbackRequest;

class CVQHandheldAppServer {
public:
    CVQHandheldAppServer();
    ~CVQHandheldAppServer();
    CVQHandheldAppServer(const CVQHandheldAppServer&) = delete;
    CVQHandheldAppServer& operator=(const CVQHandheldAppServer&) = delete;

    bool Start();
    void Stop();
    // "http://127.0.0.1:<port>" followed by path.
    std::string Url(std::string_view path = "/") const { return m_server.Url(path); }

    // What the status page holds between its two tags; std::string() leaves the tags out.
    void SetUploadsValue(std::string value, bool withTags = true);
    // The upload number (0 first) answered with status instead of 200.
    void RefuseUpload(int number, int status);
    // The upload number closed after half its body has arrived, without an answer.
    void HangUpAt(int number);
    // Every answer waits this long first.
    void SetDelayMs(int ms) { m_delayMs = ms; }

    std::vector<CVQAppRequest> Requests() const;
    // The files stored by name as the form parts gave them.
    std::map<std::string, std::string> Files() const;
    // Why a POST was not a well-formed upload (empty when all were).
    std::vector<std::string> Faults() const;

    // The form part of a body: its name and file name fields, its content, checked against
    // the boundary announced in contentType. False with the reason in fault.
    static bool ReadUpload(const std::string& contentType, const std::string& body,
                           std::string& fileName, std::string& content, std::string& fault);
    // The value of a header of request (first of that name, ignoring case); empty for none.
    static std::string Header(const CVQAppRequest& request, std::string_view name) {
        return request.Header(name);
    }

private:
    std::optional<std::string> Answer(const CVQAppRequest& request);
    std::string AnswerPost(const CVQAppRequest& request, int number);

    std::atomic<int> m_delayMs{0};

    mutable std::mutex m_lock;
    std::string m_statusPage;
    std::map<int, int> m_refused;
    int m_hangUpAt = -1;
    int m_uploads = 0;
    std::vector<CVQAppRequest> m_requests;
    std::map<std::string, std::string> m_files;
    std::vector<std::string> m_faults;
    CVQLoopbackHttpServer m_server; // last: stopped before the state it answers from goes
};
