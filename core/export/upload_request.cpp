// The upload's request bytes.
#include "core/export/upload_request.h"

#include <cstdio>

namespace {

std::string Escaped(std::string_view text, bool (*escape)(unsigned char)) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (escape(u)) {
            out += '%';
            // High nibble, then low: byte 0x0A becomes "%0A".
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

std::string CVQUploadRequest::HeaderText(std::string_view text) {
    return Escaped(text, [](unsigned char c) {
        // '%' is escaped too, so a "%XX" already in the text cannot be mistaken for an escaped
        // character.
        return c < 0x20 || c == 0x7F || c == '"' || c == ';' || c == '%';
    });
}

std::string CVQUploadRequest::QuotedFormText(std::string_view text) {
    return Escaped(text, [](unsigned char c) { return c == '\r' || c == '\n' || c == '"'; });
}

CVQUploadRequest::CVQUploadRequest(const CVQUploadFile& file, std::string boundary)
    : m_boundary(std::move(boundary)) {
    // Appended piece by piece: GCC 12's -Wrestrict misreads "literal" + std::string in Release.
    for (int n = 1; file.bytes.find(m_boundary) != std::string::npos; ++n) {
        m_boundary += '-';
        m_boundary += std::to_string(n);
    }
    m_body = "--";
    m_body += m_boundary;
    m_body += "\r\nContent-Disposition: form-data; name=\"";
    m_body += kFieldName;
    m_body += "\"; filename=\"";
    m_body += QuotedFormText(file.relativeName);
    m_body += "\"\r\nContent-Type: ";
    // Only control characters are escaped here, so the content type cannot break the part's header
    // line.
    m_body += Escaped(file.contentType, [](unsigned char c) { return c < 0x20 || c == 0x7F; });
    m_body += "\r\n\r\n";
    m_body += file.bytes;
    m_body += "\r\n--";
    m_body += m_boundary;
    m_body += "--\r\n";
    // Content-Length is taken after the body is complete, as its size in bytes.
    m_headers = {
        "Accept: */*",
        "Velloquin-Info: project; title=" + HeaderText(file.title) + "; project_sync_id=" +
            HeaderText(file.syncId) + "; starting_file=" + (file.first ? "yes" : "no"),
        "Content-Type: multipart/form-data; boundary=" + m_boundary,
        "Content-Length: " + std::to_string(m_body.size()),
    };
}
