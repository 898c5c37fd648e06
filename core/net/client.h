// The only code of the program that talks to servers: one address at a time over HTTP, HTTPS or
// FTP, or from a file: address, with the update test, size limits, resume, redirects and the log
// lines of every failure; and the small requests of other parts (content kind of an address, a
// page into memory or into a temporary file).
#pragma once

#include "core/address/kept_directory.h"
#include "core/net/transfer.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CVQCookieStore;
class CVQDoc;
class CVQDocNode;
class CVQDownloadSink;
class CVQHostFailures;
struct CVQPrjSettings;
struct CVQResponseVerdict;

// What a Download is asked: the address and the file it goes to, and what the caller knows.
struct CVQDownloadRequest {
    std::string address{};
    std::string localPath{};
    int workerIndex = 0;
    // A failure that may be tried again is logged only when this is the last attempt.
    bool reportRetryable = true;
    // The size stored before; 0 when none is known (the update test then transfers).
    std::uint64_t knownSize = 0;
    std::string referrer{};
    // The node the address stands for; none for a start address not yet in the tree.
    CVQDocNode* node = nullptr;
    // Continue the incomplete file at localPath.
    bool resume = false;
};

// What a Download did. address and localPath are where redirects led; the client's accessors
// (Size, Disposition, HttpStatus, ...) say the rest.
struct CVQDownloadResult {
    // The file is in place, or another node stands for the address a redirect led to.
    bool ok = false;
    std::string address;
    std::string localPath;
    bool canRetry = false;
    // Stopped or skipped by the user.
    bool interrupted = false;
    int group = 0;
    int contentClass = 0;
    // The transfer stayed incomplete: a later Download may continue it.
    bool incomplete = false;
};

class CVQInet {
public:
    enum Service { kServiceFtp, kServiceHttp, kServiceHttps, kServiceFile };

    // The deepest redirect a Download still follows; the answer of a call at a greater depth
    // is logged as an HTTP error.
    static constexpr int kMaxRedirectDepth = 9;

    CVQInet();
    virtual ~CVQInet();
    CVQInet(const CVQInet&) = delete;
    CVQInet& operator=(const CVQInet&) = delete;

    // Opens the session every later call of this object uses: one connection handle, kept alive
    // between calls. cookies, when given, is shared with the other workers of the run and must
    // outlive the session. hostFailures, when given, is the run's memory of failed host look-ups,
    // shared the same way. The per-user connection limits have no counterpart here.
    bool OpenSession(CVQDoc& project, bool raiseConnectionLimits, CVQCookieStore* cookies = nullptr,
                     CVQHostFailures* hostFailures = nullptr);
    // Destruction closes the session too.
    void CloseSession(bool restoreConnectionLimits);

    // Fetches the request's address into its local path. ok when the file is in place
    // (transferred completely, unchanged, an FTP listing written, a file: copy made) or when a
    // redirect led to an address that another node stands for.
    CVQDownloadResult Download(const CVQDownloadRequest& request, CVQDoc& project);

    // The group the server's answer gives an address (0 when none or on failure); HTTP(S) only.
    int ProbeContentKind(const std::string& address, CVQDoc& project, int& contentClass);
    // A 200 answer into a new file in the system's temporary folder.
    bool FetchToFile(const std::string& address, CVQDoc& project, std::string& filePath,
                     std::uint64_t& byteCount);
    // A 200 answer into memory as text; a longer answer than maxBytes is cut there.
    bool FetchToString(const std::string& address, CVQDoc& project, std::string& text,
                       std::size_t maxBytes = SIZE_MAX);
    // A POST with the caller's own headers and body (the upload to the handheld app); true when
    // the answer was 200. The status is kept for HttpStatus.
    bool Post(const std::string& address, CVQDoc& project, const std::vector<std::string>& headers,
              const std::string& body, std::string* answer = nullptr);

    // There is no browser cache to read: the look-up never finds the address.
    static bool FindInUrlCache(std::string_view address, std::optional<std::int64_t> lastModified,
                               std::uint64_t expectedSize, std::uint64_t& cachedSize,
                               std::string& cacheFile);
    static std::string ContentTypeForFile(const CVQDoc& project, std::string_view fileName);
    static bool IsConnected();
    static bool IsWorkOffline();
    static void SetWorkOffline(bool offline);

    // Splits an address into service, server, port and object path (path and query); only FTP,
    // HTTP, HTTPS and file: addresses are taken.
    bool ParseAddress(std::string_view address);
    const std::string& Server() const { return m_server; }
    std::uint16_t Port() const { return m_port; }

    // After a Download: the size (the stored file's length after a transfer; the percentage
    // received after an incomplete one), the server's modification time (seconds since 1970,
    // UTC), the disposition, the error code, the HTTP status and the skip reason.
    std::uint64_t Size() const { return m_size; }
    const std::optional<std::int64_t>& LastModified() const { return m_lastModified; }
    int Disposition() const { return m_disposition; }
    int ErrorCode() const { return m_errorCode; }
    int HttpStatus() const { return m_httpStatus; }
    int SkipReason() const { return m_skipReason; }
    // The entity tag of the stored file after a Download (the answer's, or the one sent when a
    // 304 named none); empty when none is known. Kept in the node by Download itself when it was
    // given one.
    const std::string& EntityTag() const { return m_entityTag; }
    // The seconds a 429 or 503 answer asked the client to wait (Retry-After).
    const std::optional<std::int64_t>& RetryAfter() const { return m_retryAfter; }

    // Pages of at most bytes that a Download stores whole are kept in memory too (none by
    // default), for the reader that follows the transfer.
    void KeepPagesUpTo(std::size_t bytes) { m_pageLimit = bytes; }
    // After a Download that transferred a page: its stored bytes, for the caller to move from;
    // nullptr when they were not kept (too large, resumed, not a page, not transferred).
    std::string* ReceivedPage() { return m_pageKept ? &m_page : nullptr; }
    // The last Download failed, and the file stored before it is as it was: the new one went
    // to a spare beside it that was given up.
    bool StoredFileKept() const { return m_storedFileKept; }
    // The directory of the last stored file, kept for the next one (see CVQKeptDirectory).
    CVQKeptDirectory& KeptDirectory() { return m_keptDirectory; }

private:
    struct Call;

    bool Fetch(Call& call);
    bool UseSession(CVQDoc& project, CVQTransfer& temporary, CVQTransfer*& transfer);
    bool CopyLocalAddress(Call& call);
    bool DownloadHttp(Call& call);
    bool DownloadFtp(Call& call);
    bool WriteFtpListing(Call& call, const std::string& url);
    bool HandleStatus(Call& call, const CVQResponseHeaders& headers);
    bool FollowRedirect(Call& call, const CVQResponseHeaders& headers);
    bool ApplyCheck(Call& call, const CVQResponseVerdict& verdict);
    bool FinishTransfer(Call& call, const CVQTransferResult& result, CVQDownloadSink& sink);
    bool NetworkFailure(Call& call, const CVQTransferResult& result);
    bool DecodingFailed(Call& call, const CVQTransferResult& result, CVQDownloadSink& sink);
    bool NotModified(Call& call);
    void KeepEntityTag(Call& call, const CVQResponseHeaders& headers, bool fileReplaced);
    static bool SendsConditional(const Call& call);
    static bool EndedByRequest(Call& call, bool stopped);
    static bool WriteFailed(Call& call, bool diskFull);
    std::string RequestUrl(const CVQPrjSettings& settings) const;
    // A GET of an HTTP(S) address for the small requests, with redirects followed when the
    // program options say so.
    CVQTransferResult SmallRequest(const std::string& address, CVQDoc& project,
                                   CVQTransferHandler& handler);

    void LogError(CVQDoc& project, int code, std::string_view subject);
    void LogNetworkError(CVQDoc& project, int code, std::string_view address);
    void LogHttpError(CVQDoc& project, int status, std::string_view address);

    CVQTransfer m_transfer;
    Service m_service = kServiceHttp;
    std::string m_scheme;
    std::string m_server;
    std::string m_objectPath;
    std::uint16_t m_port = 0;
    std::string m_userInfo;

    std::uint64_t m_size = 0;
    std::optional<std::int64_t> m_lastModified;
    int m_errorCode = 0;
    int m_disposition = 0;
    int m_httpStatus = 200;
    int m_skipReason = 0;
    std::optional<std::int64_t> m_retryAfter;
    std::string m_entityTag;
    CVQKeptDirectory m_keptDirectory;
    std::size_t m_pageLimit = 0;
    bool m_pageKept = false;
    bool m_storedFileKept = false;
    std::string m_page;
};
