// Writing the download log entry by entry and loading it for the log panel.
#include "core/project/download_log.h"

#include "core/address/text_util.h"
#include "core/project/project_settings.h"
#include "core/project/text_format.h"
#include "core/resources/string_table.h"

#include <climits>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace {

// The line end of every entry; the files are opened in binary mode ("ab", "wb", "rb"), so CR LF
// reaches the file and the panel byte for byte on any platform.
constexpr std::string_view kLineBreak = "\r\n";

// Deleter for File, so a stream opened for an early return is still closed; WriteAndClose releases
// it first so that the result of fclose can be checked.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Uses the error_code overload, so a path whose status cannot be read counts as absent instead of
// throwing.
bool Exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// An empty text counts as written without calling fwrite; otherwise a short write (10 of 12 bytes,
// say) is a failure.
bool WriteAll(std::FILE* file, std::string_view text) {
    return text.empty() || std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

// Writes and closes; a failed close (a full disk on flush) is a failed write too.
bool WriteAndClose(File file, std::string_view text) {
    // release hands the stream to fclose so the deleter does not close it a second time; the entry
    // counts as written only when both the write and the close succeed.
    const bool written = WriteAll(file.get(), text);
    return std::fclose(file.release()) == 0 && written;
}

} // namespace

// With a project path, its extension is replaced by "log". Without one, the name is built from the
// save directory in use and the title, made legal as a file name, plus ".log".
std::string CVQDownloadLog::PathFor(std::string_view projectPath, std::string_view saveDirInUse,
                                    std::string_view title) {
    if (projectPath.empty())
        return vq::DirectoryWithSlash(saveDirInUse) + vq::LegalFileName(title) + ".log";
    return vq::ReplaceExtension(projectPath, "log");
}

void CVQDownloadLog::SetPath(const std::string& path) {
    std::lock_guard lock(m_lock);
    m_path = path;
}

std::string CVQDownloadLog::Path() const {
    std::lock_guard lock(m_lock);
    return m_path;
}

// The same path is a successful no-op. A rename happens only when a log already exists at the old
// path; with none, only the new path is taken. A failed rename keeps the old path, so later
// entries still go to the existing file.
bool CVQDownloadLog::MoveTo(const std::string& newPath) {
    std::lock_guard lock(m_lock);
    if (newPath == m_path)
        return true;
    if (!m_path.empty() && Exists(m_path)) {
        std::error_code error;
        std::filesystem::rename(m_path, newPath, error);
        if (error)
            return false;
    }
    m_path = newPath;
    return true;
}

void CVQDownloadLog::SetPanelSink(std::function<void(const std::string&)> sink) {
    std::lock_guard lock(m_lock);
    m_sink = std::move(sink);
}

void CVQDownloadLog::SetPanelClear(std::function<void()> clear) {
    std::lock_guard lock(m_lock);
    m_clear = std::move(clear);
}

// The clear callback is copied under the lock and run after it is released, as Append does with
// the sink. With an empty path nothing is written and false returned, but the panel is still
// cleared.
bool CVQDownloadLog::Start(bool keepPrevious) {
    std::function<void()> clear;
    bool written = false;
    {
        std::lock_guard lock(m_lock);
        clear = m_clear;
        if (!m_path.empty()) {
            const bool existed = keepPrevious && Exists(m_path);
            File file(std::fopen(m_path.c_str(), keepPrevious ? "ab" : "wb"));
            // The separator is written only when appending to a file that already existed;
            // otherwise the empty text makes WriteAndClose only close, so opening alone decides
            // success ("wb" truncates).
            written = file && WriteAndClose(std::move(file), existed ? "\r\n**********\r\n" : "");
        }
    }
    if (clear)
        clear();
    return written;
}

bool CVQDownloadLog::Started(bool preview, const std::tm& localTime) {
    const std::string when = vq::DateTimeText(localTime, true);
    return Append(VQFormat(preview ? IDS_LOG_PREVIEW_STARTED : IDS_LOG_STARTED, when.c_str()) +
                  std::string(kLineBreak));
}

bool CVQDownloadLog::Completed(bool preview, const std::tm& localTime) {
    const std::string when = vq::DateTimeText(localTime, true);
    // Completion, nothing-stored, stop and summary entries begin with CR LF to stand apart as a
    // blank line; the started entry does not.
    return Append(std::string(kLineBreak) +
                  VQFormat(preview ? IDS_LOG_PREVIEW_COMPLETED : IDS_LOG_COMPLETED, when.c_str()) +
                  std::string(kLineBreak));
}

bool CVQDownloadLog::NothingStored(const std::tm& localTime) {
    const std::string when = vq::DateTimeText(localTime, true);
    return Append(std::string(kLineBreak) + VQFormat(IDS_LOG_NOTHING_STORED, when.c_str()) +
                  std::string(kLineBreak));
}

bool CVQDownloadLog::Stopped(bool preview, const std::tm& localTime, int stopReason) {
    static constexpr int kReasons[] = {IDS_LOG_STOP_FILES, IDS_LOG_STOP_TIME, IDS_LOG_STOP_DISK};
    const std::string when = vq::DateTimeText(localTime, true);
    std::string entry = std::string(kLineBreak) +
                        VQFormat(preview ? IDS_LOG_PREVIEW_STOPPED : IDS_LOG_STOPPED, when.c_str());
    // stopReason indexes kReasons from 1: 2 picks IDS_LOG_STOP_TIME, while 0 or any value outside
    // 1-3 adds no reason.
    if (stopReason >= 1 && stopReason <= 3)
        entry += VQText(kReasons[stopReason - 1]);
    return Append(entry + std::string(kLineBreak));
}

bool CVQDownloadLog::Summary(std::uint64_t filesStored, std::uint64_t bytesStored) {
    // The format takes an int, so the count is clamped: 3,000,000,000 files are shown as
    // 2147483647.
    const int files = filesStored > INT_MAX ? INT_MAX : static_cast<int>(filesStored);
    const std::string size = vq::SizeText(bytesStored);
    return Append(std::string(kLineBreak) + VQFormat(IDS_LOG_SUMMARY, files, size.c_str()) +
                  std::string(kLineBreak));
}

bool CVQDownloadLog::Text(std::string_view text) {
    // One line, whatever addresses it quotes: a control character from a server can neither
    // end it early nor reach the terminal that shows it.
    return Append(vq::PrintableText(text) + std::string(kLineBreak));
}

// Each entry opens, appends to and closes the file, so no handle is kept between entries and a
// path set by SetPath or MoveTo applies from the next entry. The sink gets the entry even when it
// could not be written or there is no path.
bool CVQDownloadLog::Append(const std::string& entry) {
    std::function<void(const std::string&)> sink;
    bool written = false;
    {
        std::lock_guard lock(m_lock);
        sink = m_sink;
        if (!m_path.empty()) {
            File file(std::fopen(m_path.c_str(), "ab"));
            written = file && WriteAndClose(std::move(file), entry);
        }
    }
    // The panel learns of the entry with the lock released: a front end's observer is no
    // place to hold up every other worker's log line.
    if (sink)
        sink(entry);
    return written;
}

std::string CVQDownloadLog::LoadForPanel() const {
    std::lock_guard lock(m_lock);
    File file(m_path.empty() ? nullptr : std::fopen(m_path.c_str(), "rb"));
    if (!file)
        return {};
    const std::string note = VQText(IDS_LOG_TOO_BIG);
    // The note and its line break are reserved inside kPanelLimit so the result never exceeds it:
    // the text limit is 30720 minus the note's size minus 2.
    const std::size_t reserved = note.size() + kLineBreak.size();
    const std::size_t limit = kPanelLimit > reserved ? kPanelLimit - reserved : 0;
    // One byte more than the limit tells whether the file is longer.
    std::string text(limit + 1, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), file.get()));
    // A read that returns limit bytes or fewer is returned as it is.
    if (text.size() <= limit)
        return text;
    // A longer file is cut to its first limit bytes, followed by CR LF and the note.
    text.resize(limit);
    return text + std::string(kLineBreak) + note;
}
