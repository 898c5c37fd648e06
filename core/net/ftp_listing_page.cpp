// Writing an FTP directory's page as its listing arrives.
#include "core/net/ftp_listing_page.h"

#include "core/project/doc.h"
#include "core/resources/string_table.h"

// The reader passes each entry it reads to Add through this lambda.
CVQFtpListingPage::CVQFtpListingPage(CVQDoc& project, std::string address, std::string path,
                                     CVQFtpListingReader::VQForm form,
                                     CVQFtpListingReader::Bounds bounds)
    : m_project(project), m_address(std::move(address)), m_path(std::move(path)),
      m_reader(
          form, [this](const CVQFtpEntry& entry) { return Add(entry); }, bounds) {}

// Every body is received; the headers are not looked at.
VQBodyAction CVQFtpListingPage::OnResponse(const CVQResponseHeaders&) {
    return VQBodyAction::kReceive;
}

bool CVQFtpListingPage::OnBody(const char* data, std::size_t length) {
    // A bound ends the transfer as a refused chunk does; Cut tells the two apart.
    return m_reader.Read(std::string_view(data, length));
}

// Polled during the transfer; only the project's stop request ends it.
VQInterrupt CVQFtpListingPage::Interrupt() {
    return m_project.Run().stopRequest ? VQInterrupt::kStop : VQInterrupt::kNone;
}

// The first entry makes the page's file, so that an empty listing writes nothing.
bool CVQFtpListingPage::Add(const CVQFtpEntry& entry) {
    // The page is written as a temporary file beside m_path, so a stored page stays whole until
    // Finish puts the new one in place.
    if (!m_file.IsOpen()) {
        m_openError = m_file.OpenTemporaryBelow(m_project.CopyFolderOf(m_path), m_path);
        if (m_openError || !Put(vq::kFtpListingHead))
            return false;
    }
    if (entry.reduced)
        m_project.Log().Text(VQFormat(IDS_LOG_NAME_REDUCED, m_address.c_str(), entry.name.c_str()));
    return Put(vq::FtpListingLine(entry));
}

// m_size counts only bytes that were written, for example 8 for the head plus each line.
bool CVQFtpListingPage::Put(std::string_view text) {
    if (!m_file.Write(text.data(), text.size())) {
        m_writeFailed = true;
        return false;
    }
    m_size += text.size();
    return true;
}

// A cut listing is still closed and put in place with the entries read so far, while an uncut one
// first needs the reader's Finish. An empty listing never opened the file, so Finish returns false
// and writes nothing.
bool CVQFtpListingPage::Finish() {
    if (Cut())
        m_project.Log().Text(
            VQFormat(IDS_LOG_LISTING_CUT, m_address.c_str(), static_cast<int>(m_reader.Entries())));
    else if (!m_reader.Finish())
        return false;
    if (!m_file.IsOpen() || !Put(vq::kFtpListingEnd))
        return false;
    // When the rename fails, PutInPlace removes the temporary file and the stored page stays as it
    // was.
    if (!m_file.PutInPlace()) {
        m_writeFailed = true;
        return false;
    }
    return true;
}
