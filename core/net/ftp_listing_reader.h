// An FTP listing read as it arrives: chunks split into lines, each line turned into an entry
// and handed on at once, so that nothing of the listing piles up in memory; a listing that
// goes beyond its bounds is cut.
#pragma once

#include "core/net/ftp_listing.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class CVQFtpListingReader {
public:
    enum class VQForm { Mlsd, List };

    // What one listing may hold: entries, bytes read, and the length of one line (a longer
    // line is no entry of either form and is passed over).
    struct Bounds {
        std::size_t entries = 100000;
        std::uint64_t bytes = 64ull * 1024 * 1024;
        std::size_t line = 8192;
    };

    // sink receives every entry in listing order; it returns false when it cannot take more.
    using EntrySink = std::function<bool(const CVQFtpEntry&)>;

    CVQFtpListingReader(VQForm form, EntrySink sink);
    CVQFtpListingReader(VQForm form, EntrySink sink, Bounds bounds);

    // Reads the next chunk; false once the listing is cut by a bound or the sink refused an
    // entry: the rest is not read.
    bool Read(std::string_view chunk);
    // The last line of a listing that does not end in a line break.
    bool Finish();

    std::size_t Entries() const { return m_entries; }
    // A bound ended the listing before its end.
    bool Cut() const { return m_cut; }

private:
    bool Line(std::string_view line);

    VQForm m_form;
    EntrySink m_sink;
    Bounds m_bounds;
    std::string m_partial;   // the start of a line that the next chunk continues
    bool m_skipping = false; // inside a line longer than the bound
    std::uint64_t m_bytes = 0;
    std::size_t m_entries = 0;
    bool m_cut = false;
    bool m_stopped = false;
};
