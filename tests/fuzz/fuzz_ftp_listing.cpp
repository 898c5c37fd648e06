// Any FTP listing, in any chunks, read with small bounds: every entry is one harmless name, the
// bounds hold, and its line on the listing page neither leaves its attribute nor its anchor.
#include "core/net/ftp_listing_reader.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool Harmless(const CVQFtpEntry& entry) {
    if (entry.name.empty() || entry.name == "." || entry.name == "..")
        return false;
    for (unsigned char c : entry.name)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\')
            return false;
    const std::string line = vq::FtpListingLine(entry);
    const std::string_view inner(line.data() + 9, line.size() - 9); // after "<a href=\""
    return line.starts_with("<a href=\"") && inner.find('"') == inner.rfind('"') &&
           inner.find('<') == inner.find("</a><br>\r\n") && line.ends_with("</a><br>\r\n");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const auto form =
        (data[0] & 1) ? CVQFtpListingReader::VQForm::Mlsd : CVQFtpListingReader::VQForm::List;
    const std::size_t chunk = 1 + data[1] % 64;
    CVQFtpListingReader::Bounds bounds;
    bounds.entries = 32;
    bounds.bytes = 16 * 1024;
    bounds.line = 200;
    std::size_t seen = 0;
    CVQFtpListingReader reader(
        form,
        [&seen](const CVQFtpEntry& entry) {
            if (!Harmless(entry))
                std::abort();
            ++seen;
            return true;
        },
        bounds);
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    bool reading = true;
    for (std::size_t at = 0; reading && at < text.size(); at += chunk)
        reading = reader.Read(text.substr(at, chunk));
    if (reading)
        reader.Finish();
    if (seen != reader.Entries() || seen > bounds.entries || (!reading && !reader.Cut()))
        std::abort();
    return 0;
}
