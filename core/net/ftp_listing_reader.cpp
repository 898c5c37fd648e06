// Reading an FTP listing line by line as its chunks arrive.
#include "core/net/ftp_listing_reader.h"

// Delegates with the default Bounds: 100000 entries, 64 MiB read and 8192 bytes per line.
CVQFtpListingReader::CVQFtpListingReader(VQForm form, EntrySink sink)
    : CVQFtpListingReader(form, std::move(sink), Bounds{}) {}

CVQFtpListingReader::CVQFtpListingReader(VQForm form, EntrySink sink, Bounds bounds)
    : m_form(form), m_sink(std::move(sink)), m_bounds(bounds) {}

bool CVQFtpListingReader::Read(std::string_view chunk) {
    // Once the reader has stopped, every later chunk is refused unread.
    if (m_stopped)
        return false;
    // The byte bound cuts the chunk itself. With 100 bytes allowed, 90 read and a 30-byte chunk,
    // only its first 10 bytes are read and the listing counts as cut.
    if (m_bytes + chunk.size() > m_bounds.bytes) {
        chunk = chunk.substr(0, static_cast<std::size_t>(m_bounds.bytes - m_bytes));
        m_cut = true;
    }
    m_bytes += chunk.size();
    while (!chunk.empty()) {
        const std::size_t end = chunk.find('\n');
        const std::string_view piece = chunk.substr(0, end);
        // The length includes the start held from earlier chunks, so a line split across chunks is
        // measured whole. Once it is over the bound, that start is dropped and everything up to
        // the next line break is passed over.
        if (!m_skipping && m_partial.size() + piece.size() > m_bounds.line) {
            m_skipping = true;
            m_partial.clear();
        }
        if (!m_skipping)
            m_partial.append(piece);
        if (end == std::string_view::npos)
            break;
        chunk.remove_prefix(end + 1);
        // A line passed over ends at its line break without reaching Line.
        const bool skipped = m_skipping;
        m_skipping = false;
        if (!skipped && !Line(m_partial))
            return false;
        m_partial.clear();
    }
    // A cut listing stops after its last whole line. Its unfinished line is never taken, because
    // Finish then returns false.
    if (m_cut)
        m_stopped = true;
    return !m_stopped;
}

bool CVQFtpListingReader::Finish() {
    // Nothing is left when the last line ended in a line break or was passed over as too long.
    if (m_stopped || m_skipping || m_partial.empty())
        return !m_stopped;
    const bool taken = Line(m_partial);
    m_partial.clear();
    return taken;
}

bool CVQFtpListingReader::Line(std::string_view line) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.empty())
        return true;
    const std::optional<CVQFtpEntry> entry =
        m_form == VQForm::Mlsd ? vq::MlsdEntry(line) : vq::ListEntry(line);
    if (!entry)
        return true;
    // Only lines that parse as entries count. The bound is checked before the sink, so the entry
    // after the last allowed one cuts the listing. A refusing sink stops it without marking it
    // cut.
    if (m_entries >= m_bounds.entries) {
        m_cut = m_stopped = true;
        return false;
    }
    if (!m_sink(*entry)) {
        m_stopped = true;
        return false;
    }
    ++m_entries;
    return true;
}
