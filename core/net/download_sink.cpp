// The answer of one Download, from its headers to the last byte in the local file.
#include "core/net/download_sink.h"

#include "core/project/doc.h"
#include "core/project/file_types.h"
#include "core/project/text_format.h"
#include "core/resources/string_table.h"

#include <algorithm>
#include <filesystem>

// The verdict's path starts as the requested one; CheckResponse may change it.
CVQDownloadSink::CVQDownloadSink(CVQDoc& project, int worker, std::string address,
                                 std::string localPath, bool resumeRequested,
                                 std::uint64_t knownSize)
    : m_project(project), m_worker(worker), m_address(std::move(address)),
      m_localPath(std::move(localPath)), m_resumeRequested(resumeRequested),
      m_knownSize(knownSize) {
    m_verdict.localPath = m_localPath;
}

// For an answer whose check was already made: OnResponse then skips every header test and goes
// straight to OpenFile.
void CVQDownloadSink::UsePreparedCheck(const CVQResponseVerdict& verdict,
                                       std::optional<std::uint64_t> size,
                                       std::optional<std::int64_t> lastModified) {
    m_prepared = true;
    m_accepted = true;
    m_verdict = verdict;
    m_size = size.value_or(0);
    m_lastModified = lastModified;
}

VQBodyAction CVQDownloadSink::OnResponse(const CVQResponseHeaders& headers) {
    if (m_prepared)
        return OpenFile();
    m_headers = headers;
    const int status = headers.Status();
    // A 304 counts as unchanged only when the request was conditional.
    if (status == 304 && m_conditional) {
        m_notModified = true;
        ShowRow(VQRowState::kUnchanged);
        return VQBodyAction::kIgnore;
    }
    // A 206 is taken only when a resume was asked for; any other status leaves the body unread.
    m_accepted = status == 200 || (status == 206 && m_resumeRequested);
    if (!m_accepted)
        return VQBodyAction::kIgnore;
    // For example, with 4000 bytes stored and a Content-Length of 6000, facts.size becomes 10000.
    const std::uint64_t partial =
        status == 206 ? vq::FileLength(m_localPath).value_or(0) : std::uint64_t{0};
    // Compressed bytes of a range cannot follow the decoded part already stored.
    if (status == 206 && headers.IsCompressed()) {
        m_compressedRange = true;
        return VQBodyAction::kIgnore;
    }
    if (status == 206) {
        const std::optional<std::uint64_t> start = headers.ContentRangeStart();
        // For example, 4000 bytes stored and a range starting at 3500 is a mismatch. A missing
        // start passes.
        if (start && *start != partial) {
            m_rangeMismatch = true;
            return VQBodyAction::kIgnore;
        }
    }

    CVQResponseFacts facts;
    facts.compressed = headers.IsCompressed();
    // A compressed answer's length counts the bytes on the network, not those of the file.
    if (const std::optional<std::uint64_t> length = headers.ContentLength();
        length && !headers.IsCompressed())
        facts.size = *length + partial; // a 206 announces only the rest
    facts.lastModified = headers.LastModified();
    facts.contentType = headers.Value("Content-Type");
    facts.contentDisposition = headers.Value("Content-Disposition");
    const std::shared_ptr<const CVQPrjSettings> settings = m_project.Settings();
    m_verdict = vq::CheckResponse(
        facts,
        vq::CheckContextOf(m_project, *settings, m_knownSize, m_resumeRequested, m_rewritable),
        m_localPath);
    m_size = facts.size.value_or(0);
    m_lastModified = facts.lastModified;
    if (m_verdict.note == CVQResponseVerdict::kUnchanged)
        ShowRow(VQRowState::kUnchanged);
    // Only a transferred disposition opens the file; anything else leaves the body unread.
    if (m_verdict.disposition != kDispTransferred)
        return VQBodyAction::kIgnore;
    return OpenFile();
}

VQBodyAction CVQDownloadSink::OpenFile() {
    ShowRow(VQRowState::kDownloading);
    const std::string& path = m_verdict.localPath;
    // Only below the copy's folder, and never through a link planted in it. A whole new file
    // never overwrites a stored one as it arrives: a transfer cut short would leave half of it.
    const std::string folder = m_project.CopyFolderOf(path);
    // A resume opens the stored file to continue it; otherwise the file is replaced. A returned
    // error code means the open failed.
    if (const std::optional<int> error = m_resumeRequested
                                             ? m_file.OpenBelow(folder, path, true)
                                             : m_file.OpenReplacingBelow(folder, path)) {
        m_openError = *error;
        m_openErrorSubject = m_file.FailedPath();
        return VQBodyAction::kIgnore;
    }
    m_fileOpened = true;
    // When the file is written to a temporary, PutFileInPlace later moves it over the stored name.
    m_spare = m_file.WritesTemporary();
    // A body is kept only for HTML that is not resumed, with a nonzero limit. The reserve is made
    // only when the announced size fits the limit, and an unknown size reserves 0.
    m_keepingBody = m_bodyLimit > 0 && !m_resumeRequested && m_verdict.group == vq::kGroupHtml;
    if (m_keepingBody && m_size <= m_bodyLimit)
        m_body.reserve(static_cast<std::size_t>(m_size));
    if (!m_resumeRequested)
        return VQBodyAction::kReceive;
    // On a resume, a 200 is taken only when the opened file is empty. Otherwise kErrCannotSave is
    // reported instead of appending the whole file to the partial one.
    if (!m_prepared && m_headers.Status() == 200) {
        // The server sent the whole file: it replaces the partial one instead of following it.
        if (!m_file.Empty()) {
            m_file.Close();
            m_fileOpened = false;
            m_openError = kErrCannotSave;
            m_openErrorSubject = path;
            return VQBodyAction::kIgnore;
        }
        return VQBodyAction::kReceive;
    }
    // Starting from the stored length makes the percent cover the whole file.
    m_received = m_file.InitialLength();
    return VQBodyAction::kReceive;
}

bool CVQDownloadSink::OnBody(const char* data, std::size_t length) {
    // For example, with a cap of 1000, 900 received and a chunk of 200, the chunk is not written.
    if (m_verdict.sizeCap && m_received + length > *m_verdict.sizeCap) {
        m_capExceeded = true;
        m_received += length; // the size the log tells: more than the limit
        return true;          // Interrupt ends the transfer before the next chunk
    }
    if (!m_file.Write(data, length)) {
        m_writeFailed = true;
        m_diskFull = m_file.DiskFull();
        // A full disk fails every other file too: the whole project stops.
        m_project.Run().stopRequest.Set();
        return false;
    }
    m_received += length;
    if (m_keepingBody)
        KeepBody(data, length);
    // An unknown size (0) leaves the percent as it was. For example, 5000 of 10000 gives 50,
    // capped at 100.
    if (m_size != 0)
        m_percent = static_cast<int>(std::min<std::uint64_t>(m_received * 100 / m_size, 100));
    m_project.Progress(m_worker, m_percent, length);
    return true;
}

VQInterrupt CVQDownloadSink::Interrupt() {
    CVQDownloadState& run = m_project.Run();
    // Checked in this order: a stop, then the size cap, then a skip. TakeSkipRequest consumes the
    // skip request.
    if (run.stopRequest)
        return VQInterrupt::kStop;
    if (m_capExceeded)
        return VQInterrupt::kSkip;
    if (run.TakeSkipRequest(m_worker))
        return VQInterrupt::kSkip;
    return VQInterrupt::kNone;
}

CVQPacing CVQDownloadSink::Pacing() {
    return vq::PacingForSpeedLevel(m_project.Run().speedLevel, m_project.NoPacing());
}

// A temporary is discarded rather than put in place, so the stored file stays as it was. A
// directly written file is closed, and its result is returned.
bool CVQDownloadSink::CloseFile() {
    if (!m_fileOpened)
        return true;
    m_fileOpened = false;
    if (!m_spare)
        return m_file.Close();
    m_file.Discard();
    return true;
}

bool CVQDownloadSink::PutFileInPlace() {
    // Only a temporary is moved into place; in any other case this does what CloseFile does.
    if (!m_fileOpened || !m_spare)
        return CloseFile();
    m_fileOpened = false;
    return m_file.PutInPlace(true);
}

void CVQDownloadSink::KeepBody(const char* data, std::size_t length) {
    // Once the limit would be passed, the kept bytes are freed and keeping stops, so TakeBody then
    // gives false.
    if (m_body.size() + length > m_bodyLimit) {
        m_keepingBody = false;
        std::string().swap(m_body);
        return;
    }
    m_body.append(data, length);
}

bool CVQDownloadSink::TakeBody(std::string& body) {
    // Succeeds only when the kept body holds every byte received. Because the body is moved out, a
    // second call gives false.
    if (!m_keepingBody || m_body.size() != m_received)
        return false;
    body = std::move(m_body);
    m_keepingBody = false;
    return true;
}

// Sets the time through the open file first, and by path when that fails.
void CVQDownloadSink::SetFileTime(std::int64_t seconds) {
    if (!m_file.SetModificationTime(seconds))
        vq::SetFileModificationTime(m_verdict.localPath, seconds);
}

void CVQDownloadSink::ShowRow(VQRowState state) {
    CVQWorkerRow row;
    row.state = state;
    row.address = m_address;
    row.size = m_size;
    row.percent = m_percent;
    m_project.WorkerRow(m_worker, row);
}

namespace vq {

// Copies the run's values at the moment of the call; later changes to the run do not reach the
// context.
CVQCheckContext CheckContextOf(const CVQDoc& project, const CVQPrjSettings& settings,
                               std::uint64_t knownSize, bool resumed, bool rewritable) {
    const CVQDownloadState& run = project.Run();
    CVQCheckContext context{settings};
    context.downloadType = run.downloadType;
    context.preview = run.preview;
    context.bytesStored = run.bytesStored;
    context.knownSize = knownSize;
    context.resumed = resumed;
    context.rewritable = rewritable;
    context.mapper = project.Mapper();
    return context;
}

} // namespace vq
