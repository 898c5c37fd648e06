// One file's request of the upload to the handheld app: its header lines and its multipart body.
// Texts from the project (its title, a file's name) are written so that they can never end a
// header line or a quoted form value early: a title or name cannot add a header or a form field.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct CVQUploadFile {
    std::string title;        // VQ_TITLE
    std::string syncId;       // the project's upload identifier
    std::string relativeName; // "News\site\index.html"
    std::string contentType;
    std::string bytes;
    bool first = false; // the first file of the upload
};

class CVQUploadRequest {
public:
    static constexpr std::string_view kFieldName = "file_name";

    // boundary: "--VQ-MULTIPARTS-FORM-DATA-<tick>"; when the file's bytes happen to hold it, a
    // suffix makes it unique.
    CVQUploadRequest(const CVQUploadFile& file, std::string boundary);

    const std::string& Boundary() const { return m_boundary; }
    // The header lines without line ends, in the order they are sent.
    const std::vector<std::string>& Headers() const { return m_headers; }
    const std::string& Body() const { return m_body; }

    // A header value: control characters (CR and LF among them), '"', ';' and '%' written as
    // "%XX", so the value stays one parameter of one header line.
    static std::string HeaderText(std::string_view text);
    // A quoted form value: CR, LF and '"' as "%0D", "%0A" and "%22", as browsers send them.
    static std::string QuotedFormText(std::string_view text);

private:
    std::string m_boundary;
    std::vector<std::string> m_headers;
    std::string m_body;
};
