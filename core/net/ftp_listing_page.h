// The page that stands for an FTP directory in the copy, written while its listing arrives:
// entry by entry into a temporary file beside its place, which takes that place only when the
// listing ended well. Nothing of the listing is held in memory, and a listing beyond the
// reader's bounds is cut (with a log line) rather than read to its end.
#pragma once

#include "core/net/file_writer.h"
#include "core/net/ftp_listing_reader.h"
#include "core/net/transfer.h"

#include <cstdint>
#include <optional>
#include <string>

class CVQDoc;

class CVQFtpListingPage : public CVQTransferHandler {
public:
    // address names the directory (for the log lines), path the page's place in the copy.
    CVQFtpListingPage(CVQDoc& project, std::string address, std::string path,
                      CVQFtpListingReader::VQForm form,
                      CVQFtpListingReader::Bounds bounds = CVQFtpListingReader::Bounds{});

    VQBodyAction OnResponse(const CVQResponseHeaders& headers) override;
    bool OnBody(const char* data, std::size_t length) override;
    VQInterrupt Interrupt() override;

    // After the transfer ended by the data or by a bound: the last line, the end of the page,
    // and the page in its place. False when the listing had no entry or the page failed.
    bool Finish();

    std::size_t Entries() const { return m_reader.Entries(); }
    bool Cut() const { return m_reader.Cut(); }
    std::uint64_t Size() const { return m_size; }
    // The page's file or a directory on its way could not be made (the client's error code).
    std::optional<int> OpenError() const { return m_openError; }
    const std::string& FailedPath() const { return m_file.FailedPath(); }
    // Writing the page failed after it was made.
    bool WriteFailed() const { return m_writeFailed; }
    bool DiskFull() const { return m_file.DiskFull(); }

private:
    bool Add(const CVQFtpEntry& entry);
    bool Put(std::string_view text);

    CVQDoc& m_project;
    std::string m_address;
    std::string m_path;
    CVQFtpListingReader m_reader;
    CVQFileWriter m_file;
    std::uint64_t m_size = 0;
    std::optional<int> m_openError;
    bool m_writeFailed = false;
};
