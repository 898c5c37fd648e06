// Figures for FTP listings: a generated MLSD listing (256 MB by default, or the megabytes given
// as the first argument) read in the transfer's 10 KB chunks into its page, once as the client
// reads it (line by line, the page written as it goes) and once held whole in memory with its
// entries and page, as a listing was read before. Prints the rate and the growth of the peak
// resident memory of each; the streamed one runs first, so that its peak is its own.
#include "core/net/ftp_listing_reader.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr std::size_t kChunk = 10240;

long PeakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Chunk k of the listing: whole lines of about 60 bytes, numbered across chunks.
class Listing {
public:
    explicit Listing(std::uint64_t bytes) : m_left(bytes) {}
    bool Next(std::string& chunk) {
        chunk.clear();
        while (m_left > 0 && chunk.size() < kChunk) {
            char line[96];
            const int n = std::snprintf(
                line, sizeof line, "modify=20240101000000;size=%llu;type=file; f%012llu.txt\r\n",
                m_line, m_line);
            ++m_line;
            chunk.append(line, static_cast<std::size_t>(n));
            m_left = m_left > static_cast<std::uint64_t>(n) ? m_left - n : 0;
        }
        return !chunk.empty();
    }

private:
    std::uint64_t m_left;
    unsigned long long m_line = 0;
};

struct Figures {
    double seconds = 0;
    long peakGrowthKb = 0;
    std::size_t entries = 0;
    std::uint64_t pageBytes = 0;
};

Figures Streamed(std::uint64_t bytes) {
    const long before = PeakKb();
    const auto start = std::chrono::steady_clock::now();
    Figures f;
    CVQFtpListingReader::Bounds unbounded;
    unbounded.entries = SIZE_MAX;
    unbounded.bytes = UINT64_MAX;
    CVQFtpListingReader reader(
        CVQFtpListingReader::VQForm::Mlsd,
        [&f](const CVQFtpEntry& entry) {
            f.pageBytes += vq::FtpListingLine(entry).size(); // written and forgotten
            return true;
        },
        unbounded);
    Listing listing(bytes);
    for (std::string chunk; listing.Next(chunk);)
        reader.Read(chunk);
    reader.Finish();
    f.entries = reader.Entries();
    f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    f.peakGrowthKb = PeakKb() - before;
    return f;
}

// The listing collected whole, its entries parsed into a list and the page built in memory.
Figures Whole(std::uint64_t bytes) {
    const long before = PeakKb();
    const auto start = std::chrono::steady_clock::now();
    Figures f;
    std::string text;
    Listing listing(bytes);
    for (std::string chunk; listing.Next(chunk);)
        text += chunk;
    std::vector<CVQFtpEntry> entries;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        std::string_view line(text.data() + at,
                              (end == std::string::npos ? text.size() : end) - at);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (std::optional<CVQFtpEntry> entry = vq::MlsdEntry(line))
            entries.push_back(std::move(*entry));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    std::string page(vq::kFtpListingHead);
    for (const CVQFtpEntry& entry : entries)
        page += vq::FtpListingLine(entry);
    page += vq::kFtpListingEnd;
    f.entries = entries.size();
    f.pageBytes = page.size();
    f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    f.peakGrowthKb = PeakKb() - before;
    return f;
}

void Print(const char* name, const Figures& f, std::uint64_t bytes) {
    std::printf("%-28s %10zu entries  %8.1f MB/s  peak memory +%7.1f MB\n", name, f.entries,
                static_cast<double>(bytes) / 1048576.0 / f.seconds, f.peakGrowthKb / 1024.0);
}

} // namespace

int main(int argc, char** argv) {
    const std::uint64_t megabytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 256;
    const std::uint64_t bytes = megabytes * 1048576;
    std::printf("MLSD listing of %llu MB in %zu-byte chunks\n",
                static_cast<unsigned long long>(megabytes), kChunk);
    const Figures streamed = Streamed(bytes);
    Print("read line by line:", streamed, bytes);
    const Figures whole = Whole(bytes);
    Print("held whole in memory:", whole, bytes);
    std::printf("peak memory, whole / streamed: %.0f\n",
                static_cast<double>(whole.peakGrowthKb) /
                    static_cast<double>(streamed.peakGrowthKb > 0 ? streamed.peakGrowthKb : 1));
    return 0;
}
