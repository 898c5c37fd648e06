// Where the answer of one Download goes: the status and response check on its headers, the local
// file it is written to, the progress notices, and the project's stop and skip requests.
#pragma once

#include "core/net/file_writer.h"
#include "core/net/response_check.h"
#include "core/net/transfer.h"
#include "core/project/doc_observer.h"

#include <cstdint>
#include <optional>
#include <string>

class CVQDoc;

class CVQDownloadSink : public CVQTransferHandler {
public:
    // resumeRequested: the local file is kept and continued; knownSize as the contents tree has it.
    CVQDownloadSink(CVQDoc& project, int worker, std::string address, std::string localPath,
                    bool resumeRequested, std::uint64_t knownSize);

    // The request was conditional: a 304 stands for the stored file.
    void ExpectNotModified() { m_conditional = true; }
    // Whether the conversion may rewrite the stored file (see vq::IsStoredWhole).
    void SetRewritable(bool rewritable) { m_rewritable = rewritable; }
    // The worker's kept directory (see CVQFileWriter::KeepDirectoriesIn).
    void KeepDirectoriesIn(CVQKeptDirectory* kept) { m_file.KeepDirectoriesIn(kept); }
    // A page written from its start keeps its bytes in memory too, up to limit, so that its
    // reader need not read the file back (see TakeBody).
    void KeepPageBody(std::size_t limit) { m_bodyLimit = limit; }

    // FTP: the response check was made before the request, from the file's size and time; the
    // file is opened when its first byte (or, for an empty file, its end) arrives.
    void UsePreparedCheck(const CVQResponseVerdict& verdict, std::optional<std::uint64_t> size,
                          std::optional<std::int64_t> lastModified);

    VQBodyAction OnResponse(const CVQResponseHeaders& headers) override;
    bool OnBody(const char* data, std::size_t length) override;
    VQInterrupt Interrupt() override;
    CVQPacing Pacing() override;

    // After the transfer.
    const CVQResponseHeaders& Headers() const { return m_headers; }
    // 200, or 206 in answer to a resumed request: the answer goes on to the response check.
    bool StatusAccepted() const { return m_accepted; }
    // A 206 whose range does not begin where the local file ends, or that is compressed and so
    // cannot follow the decoded bytes stored before.
    bool RangeMismatch() const { return m_rangeMismatch; }
    bool CompressedRange() const { return m_compressedRange; }
    // A 304 to a conditional request: the stored file is the server's.
    bool NotModified() const { return m_notModified; }
    // The file grew past the size cap of the verdict while it arrived; the transfer was ended.
    bool CapExceeded() const { return m_capExceeded; }
    const CVQResponseVerdict& Verdict() const { return m_verdict; }
    // The local file could not be made: the code and the path or directory to log.
    std::optional<int> OpenError() const { return m_openError; }
    const std::string& OpenErrorSubject() const { return m_openErrorSubject; }
    bool WriteFailed() const { return m_writeFailed; }
    bool DiskFull() const { return m_diskFull; }
    // The whole file's size when known (0 otherwise) and the bytes the local file now holds.
    std::uint64_t Size() const { return m_size; }
    std::uint64_t Received() const { return m_received; }
    const std::optional<std::int64_t>& LastModified() const { return m_lastModified; }
    // Closes the local file; false when its last bytes could not be written out. A spare is given
    // up: the stored file stays as it was.
    bool CloseFile();
    // Closes the complete file; a spare takes the stored file's name, written out to the disk
    // first. False when the file could not be written out or named.
    bool PutFileInPlace();
    // The transfer went to a spare beside a stored file (a whole new file, not a resumed one):
    // until PutFileInPlace the stored file is untouched.
    bool WritesSpare() const { return m_spare; }
    // Gives the stored file the server's time, through the open file or the directory its
    // transfer reached.
    void SetFileTime(std::int64_t seconds);
    // Moves the page's bytes to body: true when they are the whole stored file (a page of at
    // most the limit of KeepPageBody, written from its start).
    bool TakeBody(std::string& body);

private:
    VQBodyAction OpenFile();
    void KeepBody(const char* data, std::size_t length);
    void ShowRow(VQRowState state);

    CVQDoc& m_project;
    int m_worker;
    std::string m_address;
    std::string m_localPath;
    bool m_resumeRequested;
    std::uint64_t m_knownSize;

    bool m_prepared = false;
    CVQResponseHeaders m_headers;
    bool m_accepted = false;
    bool m_rangeMismatch = false;
    bool m_compressedRange = false;
    bool m_conditional = false;
    bool m_rewritable = true;
    bool m_notModified = false;
    bool m_capExceeded = false;
    CVQResponseVerdict m_verdict;
    std::optional<int> m_openError;
    std::string m_openErrorSubject;
    CVQFileWriter m_file;
    bool m_fileOpened = false;
    bool m_spare = false;
    bool m_writeFailed = false;
    bool m_diskFull = false;
    std::uint64_t m_size = 0;
    std::uint64_t m_received = 0;
    std::optional<std::int64_t> m_lastModified;
    int m_percent = -1; // of the transfer, -1 while the size is not known
    std::size_t m_bodyLimit = 0;
    bool m_keepingBody = false; // m_body holds every byte written so far
    std::string m_body;
};

namespace vq {

// What the response check needs of the project's running download; settings is a snapshot the
// caller holds for as long as the context is used.
CVQCheckContext CheckContextOf(const CVQDoc& project, const CVQPrjSettings& settings,
                               std::uint64_t knownSize, bool resumed, bool rewritable = true);

} // namespace vq
