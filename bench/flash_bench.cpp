// Figures for the Flash reader over a large movie (pictures and sounds around a few frames of
// code with addresses), plain and compressed: the scan and the rewrite against reading the same
// file (and inflating it), and the memory each takes. Usage: bench_flash [megabytes] [folder]
#include "core/content/swf_output.h"
#include "core/content/swf_stream.h"
#include "core/content/swf_util.h"
#include "core/project/doc.h"
#include "tests/support/swf_builder.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Linux reports ru_maxrss in kilobytes, and it is a high-water mark that never falls, so a
// difference of two readings shows only growth above the earlier peak.
long PeakKilobytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The best time of three runs of work.
double Best(const std::function<void()>& work) {
    // Starting this high means the first round's time always replaces it.
    double best = 1e30;
    for (int round = 0; round < 3; ++round) {
        const Clock::time_point start = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

// Written a tag at a time, so that the bench itself holds little memory.
void WriteMovie(const std::string& path, std::size_t megabytes, bool compressed) {
    using namespace vq::test;
    // Only the first signature letter differs between the compressed and plain movies.
    unsigned char header[8] = {static_cast<unsigned char>(compressed ? 'C' : 'F'), 'W', 'S', 8};
    CVQSwfOutput out;
    out.Open(path, header);
    out.Write(std::string("\0\x00\x0C\x01\x00", 5));
    std::string data(1 << 20, '\0');
    std::uint64_t seed = 7;
    for (std::size_t mb = 0; mb < megabytes; ++mb) {
        for (char& c : data) {
            // A 64-bit linear congruential step from the fixed seed 7, keeping the top byte. Every
            // run writes the same bytes, but each megabyte differs from the next.
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            c = static_cast<char>(seed >> 56);
        }
        out.Write(DefineBinaryData(data));
        const std::string page = "http://www.example.com/site/page" + std::to_string(mb) + ".html";
        // The page address appears both in the constant pool and in the GetUrl action. This gives
        // the scan links to find in every frame.
        out.Write(DoAction(ActionConstantPool({"about.htm", page, "img/banner.gif"}) +
                           ActionGetUrl(page, "_self")));
    }
    out.Write(Tag(0, ""));
    out.Finish();
}

// Reading the file (inflated when compressed) with nothing else done: the floor of a scan.
void ReadThrough(const std::string& path) {
    CVQSwfStream in;
    in.Open(path, CVQSwfUtil::kMaxMovieBytes);
    std::string buffer(CVQSwfUtil::kChunkBytes, '\0');
    // The loop body is empty on purpose. It reads until Read returns zero or less, so only reading
    // and inflating are timed.
    while (in.Read(reinterpret_cast<unsigned char*>(buffer.data()), buffer.size()) > 0) {
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
    const fs::path base = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path();
    // The process id keeps runs that share a base folder apart.
    const fs::path folder = base / ("vq_flash_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);

    CVQProgramOptions options;
    CVQDoc doc(options);
    doc.EditSettings([&](CVQPrjSettings& s) { s.projectDir = (folder / "save").string() + "/"; });
    doc.ExpandSaveDirectory(false);
    // The same address is passed to ScanFlash as its base, so the generated page addresses fall
    // under it.
    doc.SetStartDirUrl("http://www.example.com/site/");

    std::printf("movie: %zu MB of pictures with %zu frames of code\n", megabytes, megabytes);
    for (bool compressed : {false, true}) {
        const std::string path = (folder / "movie.swf").string();
        const std::string pristine = (folder / "pristine.swf").string();
        WriteMovie(pristine, megabytes, compressed);
        // The compressed movie is still written before this check, and then left unread.
        if (compressed && megabytes * 1048576 > CVQSwfUtil::kMaxMovieBytes) {
            std::printf("compressed: refused, it claims more than %llu MB\n",
                        static_cast<unsigned long long>(CVQSwfUtil::kMaxMovieBytes >> 20));
            continue;
        }
        // Taken after the plain round on the compressed pass, so that round's growth includes
        // nothing the plain one already reached.
        const long before = PeakKilobytes();
        const double read = Best([&] { ReadThrough(pristine); });
        std::size_t links = 0;
        const double scan = Best([&] {
            std::vector<std::string> found;
            CVQSwfUtil().ScanFlash(pristine, found, "http://www.example.com/site/", doc, false);
            links = found.size();
        });
        const double rewrite = Best([&] {
            fs::copy_file(pristine, path, fs::copy_options::overwrite_existing);
            std::vector<std::string> found;
            CVQSwfUtil().ScanFlash(path, found, "http://www.example.com/site/", doc, true);
        });
        // Rates use the generated megabytes, not the size on disk, so compressed figures measure
        // content per second.
        const double mb = static_cast<double>(megabytes);
        std::printf("%s (%.1f MB on disk), best of 3:\n", compressed ? "compressed" : "plain",
                    static_cast<double>(fs::file_size(pristine)) / 1048576.0);
        std::printf("  read through: %6.3f s  %7.1f MB/s\n", read, mb / read);
        std::printf("  scan:         %6.3f s  %7.1f MB/s  scan/read %.2f  (%zu links)\n", scan,
                    mb / scan, scan / read, links);
        std::printf("  rewrite:      %6.3f s  %7.1f MB/s  rewrite/read %.2f\n", rewrite,
                    mb / rewrite, rewrite / read);
        std::printf("  peak memory grew by %ld KB over the runs (the process's peak: %.1f MB)\n",
                    PeakKilobytes() - before, static_cast<double>(PeakKilobytes()) / 1024.0);
    }
    // Removes both movies and the save folder the project pointed into.
    fs::remove_all(folder);
    return 0;
}
