// Collecting a rewriter's edits and copying a stored file with them.
#include "core/content/page_edits.h"

#include "core/address/contained_dir.h"
#include "core/address/text_util.h"
#include "core/content/file_releaser.h"
#include "core/content/link_replace.h"
#include "core/content/spare_file.h"
#include "core/content/stored_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Collects replacements as records of offset, length and text, then writes a copy of a file with
// them applied. Offsets count the bytes of the scanned text, which holds no zero bytes, so
// CVQEditedCopy (reading through CVQBlockReader) copies zero bytes through without counting them.
// Text with no zero bytes is edited directly in memory by EditInto. Ordered sorts the edits and
// drops any that begin inside an earlier replacement. The edited text goes to disk through a spare
// file or by replacing the stored file in place; when it cannot be made in memory, the file is
// streamed through Apply instead.
constexpr std::size_t kBlock = 64 * 1024;

// The file read block by block.
class CVQBlockReader {
public:
    explicit CVQBlockReader(std::FILE* file)
        : m_file(file), m_buffer(std::make_unique_for_overwrite<char[]>(kBlock)) {}

    // Makes sure a byte is waiting; false at the end (or on an error, see Failed).
    bool Fill() {
        if (m_pos < m_size)
            return true;
        m_pos = 0;
        m_size = std::fread(m_buffer.get(), 1, kBlock, m_file);
        // fread returns zero both at the end of the file and on an error; ferror tells the two
        // apart, so Ok can report a failed read.
        if (m_size == 0)
            m_failed = std::ferror(m_file) != 0;
        return m_size > 0;
    }
    const char* Data() const { return m_buffer.get() + m_pos; }
    std::size_t Available() const { return m_size - m_pos; }
    void Skip(std::size_t n) { m_pos += n; }
    bool Failed() const { return m_failed; }

private:
    std::FILE* m_file;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_size = 0;
    bool m_failed = false;
};

// The copy of one file: scanned counts the bytes other than zero bytes passed so far.
class CVQEditedCopy {
public:
    CVQEditedCopy(std::FILE* source, std::FILE* out) : m_in(source), m_out(out) {}

    // Copies through to the scanned byte target (not included); zero bytes right before it are
    // copied too.
    void CopyTo(std::size_t target) {
        // Example: with target 3 and input "ab\0cd", the first round copies "ab" (scanned becomes
        // 2) and then the zero byte, and the next round copies "c". Zero bytes never count toward
        // target.
        while (m_scanned < target && m_in.Fill()) {
            const char* p = m_in.Data();
            const std::size_t want = std::min(m_in.Available(), target - m_scanned);
            const void* zero = std::memchr(p, 0, want);
            const std::size_t n =
                zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - p) : want;
            Put(p, n);
            m_in.Skip(n);
            m_scanned += n;
            if (zero)
                CopyZeros();
        }
        // Zero bytes right before the target go out with the copied part, so the span that Take
        // reads starts at a non-zero byte.
        CopyZeros();
    }

    // The next length scanned bytes as they stand in the file; hasZero tells whether zero bytes
    // lie among them. Fewer come at the end of the file.
    std::string Take(std::size_t length, bool& hasZero) {
        // Zero bytes are kept in raw but not counted. With hasZero set, the caller writes raw back
        // unchanged.
        std::string raw;
        hasZero = false;
        std::size_t taken = 0;
        while (taken < length && m_in.Fill()) {
            const char c = *m_in.Data();
            m_in.Skip(1);
            raw += c;
            if (c == '\0')
                hasZero = true;
            else
                ++taken;
        }
        m_scanned += taken;
        return raw;
    }

    void CopyRest() {
        while (m_in.Fill()) {
            Put(m_in.Data(), m_in.Available());
            m_in.Skip(m_in.Available());
        }
    }

    void Put(const char* data, std::size_t n) {
        // A short write is recorded instead of stopping the copy, and Ok reports it at the end.
        if (n > 0 && std::fwrite(data, 1, n, m_out) != n)
            m_writeFailed = true;
    }
    void Put(std::string_view text) { Put(text.data(), text.size()); }

    bool Ok() const { return !m_writeFailed && !m_in.Failed(); }

private:
    void CopyZeros() {
        while (m_in.Fill() && *m_in.Data() == '\0') {
            Put(m_in.Data(), 1);
            m_in.Skip(1);
        }
    }

    CVQBlockReader m_in;
    std::FILE* m_out;
    std::size_t m_scanned = 0;
    bool m_writeFailed = false;
};

// The new text of a page: each thread keeps its room from one page to the next.
std::string& EditedRoom() {
    // thread_local gives each thread its own string, and the string keeps its capacity from one
    // page to the next.
    thread_local std::string edited;
    return edited;
}

std::string WithoutLineFeeds(std::string_view text) {
    std::string out(text);
    std::erase(out, '\n');
    return out;
}

} // namespace

void CVQPageEdits::Replace(std::size_t offset, std::size_t length, std::string_view text) {
    // All texts share one string. Each edit records where its text starts in m_texts and its size.
    m_edits.push_back({offset, length, m_texts.size(), text.size()});
    m_texts += text;
}

bool CVQPageEdits::ReplaceLink(const CVQFoundLink& link, const CVQTagPlace& place,
                               std::string_view newText) {
    if (link.text.empty() || vq::EqualsIgnoreCase(link.text, newText))
        return false;
    const std::string_view raw = place.raw;
    // For a composed link, the found offset is not used. Every occurrence in raw that stands as a
    // value is replaced.
    if (link.IsComposed()) {
        bool replaced = false;
        for (std::size_t pos = raw.find(link.text); pos != std::string_view::npos;
             pos = raw.find(link.text, pos + link.text.size())) {
            if (!CVQLinkReplace::StandsAsValue(raw, pos, link.text.size()))
                continue;
            Replace(place.offset + pos, link.text.size(), newText);
            replaced = true;
        }
        return replaced;
    }
    // The first test comes first so that the subtraction after it cannot wrap around. A link that
    // lies outside raw is not replaced.
    if (link.offset < place.offset || link.offset - place.offset + link.length > raw.size())
        return false;
    const std::size_t pos = link.offset - place.offset;
    // The link as the page writes it; a line feed inside it was not part of what was found.
    const std::string_view written = raw.substr(pos, link.length);
    // Example: a link "a.htm" written as "a.\nhtm" in the page still matches, and the whole
    // written span, line feed included, is replaced.
    if (written != link.text && WithoutLineFeeds(written) != link.text)
        return false;
    const bool stands = link.listEntry ? CVQLinkReplace::StandsAsListEntry(raw, pos, link.length)
                                       : CVQLinkReplace::StandsAsValue(raw, pos, link.length);
    if (!stands)
        return false;
    Replace(link.offset, link.length, newText);
    return true;
}

void CVQPageEdits::CommentOut(const CVQTagPlace& place) {
    // The tag needs at least two bytes, and the byte at tagOffset must be "<" inside raw.
    if (place.tagLength < 2 || place.At(place.tagOffset) != '<')
        return;
    const std::size_t last = place.tagOffset + place.tagLength - 1;
    Replace(place.tagOffset + 1, 0, "!--");
    // Example: for "<base href=x>" at offset 100 (length 13), last is 112, so "!--" goes in at 101
    // and "--" at 112, before ">", giving "<!--base href=x-->". Without a closing ">", the "--"
    // goes after the tag's last byte.
    Replace(place.At(last) == '>' ? last : last + 1, 0, "--");
}

std::vector<const CVQPageEdits::Edit*> CVQPageEdits::Ordered() const {
    std::vector<const Edit*> order;
    order.reserve(m_edits.size());
    for (const Edit& edit : m_edits)
        order.push_back(&edit);
    // stable_sort keeps edits at the same offset in the order they were added, so two insertions
    // at one place come out in that order.
    std::stable_sort(order.begin(), order.end(),
                     [](const Edit* a, const Edit* b) { return a->offset < b->offset; });
    std::vector<const Edit*> kept;
    kept.reserve(order.size());
    std::size_t end = 0;
    for (const Edit* edit : order) {
        // An insertion may stand where a replacement begins or ends, never inside one.
        if (!kept.empty() && edit->offset < end)
            continue;
        kept.push_back(edit);
        // end is the furthest end of the kept edits. Example: a replacement at 10 of length 5
        // drops an edit at 12 but keeps one at 15. A zero-length insertion leaves end where it
        // was.
        end = std::max(end, edit->offset + edit->length);
    }
    return kept;
}

bool CVQPageEdits::Write(std::FILE* source, std::FILE* out) const {
    CVQEditedCopy copy(source, out);
    for (const Edit* edit : Ordered()) {
        copy.CopyTo(edit->offset);
        bool hasZero = false;
        const std::string raw = copy.Take(edit->length, hasZero);
        // When the bytes under an edit hold a zero byte or the file ends early, they are written
        // back as they were, so that edit is left out.
        copy.Put(hasZero || raw.size() < edit->length ? std::string_view(raw) : TextOf(*edit));
    }
    copy.CopyRest();
    return copy.Ok();
}

bool CVQPageEdits::Apply(const std::string& folder, const std::string& path) const {
    // ReplaceStoredFile supplies a temporary path to write into. The callback returns false on any
    // failure, including a failed fclose of the output, which is when buffered writes are flushed.
    return vq::ReplaceStoredFile(folder, path, [&](const std::string& tempPath) {
        std::FILE* source = std::fopen(path.c_str(), "rb");
        if (!source)
            return false;
        std::FILE* out = std::fopen(tempPath.c_str(), "wb");
        if (!out) {
            std::fclose(source);
            return false;
        }
        bool ok = Write(source, out);
        ok = std::fclose(out) == 0 && ok;
        std::fclose(source);
        return ok;
    });
}

bool CVQPageEdits::EditInto(const std::string& content, std::string& out) const {
    if (content.empty())
        return false;
    // Text in a wide encoding holds zero bytes, which the offsets skip: the copy through Write
    // counts them. Other text takes its edits where they stand.
    if (std::memchr(content.data(), 0, content.size())) {
        std::optional<std::string> edited = Edited(content);
        if (edited)
            out = std::move(*edited);
        return edited.has_value();
    }
    out.clear();
    std::size_t pos = 0;
    for (const Edit* edit : Ordered()) {
        // Example: for 20 bytes of content and an edit at 18 of length 5, from is 18 and raw is 2,
        // so the last two bytes are copied as they stand.
        const std::size_t from = std::min(std::max(pos, edit->offset), content.size());
        out.append(content, pos, from - pos);
        const std::size_t raw = std::min(edit->length, content.size() - from);
        // An edit past the end keeps what the file has there.
        if (raw < edit->length)
            out.append(content, from, raw);
        else
            out += TextOf(*edit);
        pos = from + raw;
    }
    out.append(content, pos);
    return true;
}

std::optional<std::string> CVQPageEdits::Edited(const std::string& content) const {
    if (content.empty())
        return std::nullopt;
    // fmemopen and open_memstream let the same Write that copies files run over text in memory.
    // The cast only suits fmemopen's parameter, and the stream is opened for reading.
    std::FILE* source = ::fmemopen(const_cast<char*>(content.data()), content.size(), "rb");
    if (!source)
        return std::nullopt;
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = ::open_memstream(&buffer, &size);
    bool ok = out && Write(source, out);
    if (out)
        ok = std::fclose(out) == 0 && ok;
    std::fclose(source);
    std::optional<std::string> edited;
    if (ok)
        edited.emplace(buffer, size);
    // open_memstream's buffer belongs to the caller, so it is freed here whether or not the copy
    // succeeded.
    std::free(buffer);
    return edited;
}

bool CVQPageEdits::ApplyOver(const std::string& folder, const std::string& path,
                             const std::string& content, CVQFileReleaser* releaser) const {
    return ApplyThrough(nullptr, folder, path, content, releaser);
}

bool CVQPageEdits::ApplyThrough(CVQSpareFile* spare, const std::string& folder,
                                const std::string& path, const std::string& content,
                                CVQFileReleaser* releaser) const {
    std::string& edited = EditedRoom();
    // When the text cannot be edited in memory (empty content or a failed stream copy), the file
    // on disk is streamed through Apply instead.
    if (!EditInto(content, edited))
        return Apply(folder, path);
    if (edited == content)
        return true;
    const CVQContainedDir dir(folder, path, false);
    if (!spare)
        return PutInPlace(dir, edited, releaser);
    return AfterSpare(spare->Replace(folder, dir, edited), dir, edited, releaser);
}

bool CVQPageEdits::ApplyThrough(CVQSpareFile& spare, const std::string& folder,
                                const std::string& path, const CVQContainedDir& dir,
                                const CVQSpareFile::VQPage& page, const std::string& content,
                                CVQFileReleaser* releaser) const {
    std::string& edited = EditedRoom();
    const bool made = EditInto(content, edited);
    if (!made || edited == content) {
        ::close(page.fd);
        return made || Apply(folder, path);
    }
    return AfterSpare(spare.Replace(folder, dir, page, edited), dir, edited, releaser);
}

bool CVQPageEdits::AfterSpare(CVQSpareFile::VQReplaced replaced, const CVQContainedDir& dir,
                              std::string_view text, CVQFileReleaser* releaser) {
    switch (replaced) {
    case CVQSpareFile::VQReplaced::kDone:
        return true;
    case CVQSpareFile::VQReplaced::kFailed:
        return false;
    case CVQSpareFile::VQReplaced::kUnavailable:
        break;
    }
    return PutInPlace(dir, text, releaser);
}

bool CVQPageEdits::PutInPlace(const CVQContainedDir& dir, std::string_view text,
                              CVQFileReleaser* releaser) {
    // Not blocking: a pipe planted under the page's name must not hold the pass.
    const int old = dir.IsOpen() ? dir.OpenFile(O_RDONLY | O_CLOEXEC | O_NONBLOCK) : -1;
    if (old < 0)
        return false;
    struct stat status {};
    // Only a regular file is replaced, and the status of the open file is passed on to
    // ReplaceStoredFile.
    const bool ok = ::fstat(old, &status) == 0 && S_ISREG(status.st_mode) &&
                    vq::ReplaceStoredFile(dir, status, text);
    // On success the releaser takes the descriptor of the old file; on any other outcome it is
    // closed here.
    if (releaser && ok)
        releaser->Release(old);
    else
        ::close(old);
    return ok;
}
