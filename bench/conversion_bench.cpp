// Figures for the conversion pass over a stored copy of a generated site: pages and megabytes per
// second, against a plain copy of the same files (the program's own and `cp -r`), on one thread
// and on the project's connections.
// Usage: bench_conversion [pages] [folder] [--keep DIR] [--pass-only THREADS]
//   --keep DIR            the converted copies are left in DIR/threads-N, for a diff -r against
//                         another build's
//   --pass-only THREADS   no reference copies, one pass on THREADS threads: for a profiler
//   --perf-fifo PATH      "enable" and "disable" written to PATH around each pass, for
//                         `perf record -D -1 --control fifo:PATH`
#include "core/engine/conversion_pass.h"
#include "core/engine/link_conversion.h"
#include "core/project/doc.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// The processor time of the program so far: in its own code, and in the system for it.
std::pair<double, double> ProcessorSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

const std::string kSite = "http://www.example-site.com/site/";
constexpr std::size_t kSections = 200;

std::string PageName(std::size_t i) {
    return "section" + std::to_string(i % kSections) + "/page-" + std::to_string(i) + ".html";
}

// About 9 KB: a head, 24 links to other pages of the site written in the three ways sites write
// them (relative, from the root, absolute), 6 pictures and text between them.
std::string MakePage(std::size_t i, std::size_t pages) {
    std::string out = "<!DOCTYPE html>\n<html><head><title>Page " + std::to_string(i) +
                      "</title>\n<link rel=\"stylesheet\" href=\"/site/css/site.css\">\n"
                      "<script src=\"../js/menu.js\"></script>\n</head>\n<body>\n";
    std::size_t seed = i * 2654435761u + 1;
    const auto next = [&seed, pages] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return (seed >> 33) % pages;
    };
    for (int link = 0; link < 24; ++link) {
        const std::size_t to = next();
        switch (link % 3) {
        case 0:
            out += "<p><a href=\"../" + PageName(to) + "\">Page " + std::to_string(to) + "</a> ";
            break;
        case 1:
            out += "<p><a href=\"/site/" + PageName(to) + "#part\">Part of " + std::to_string(to) +
                   "</a> ";
            break;
        default:
            out += "<p><a href=\"" + kSite + PageName(to) + "\">Elsewhere " + std::to_string(to) +
                   "</a> ";
        }
        out += "The offline copy keeps every page of the site, and the links between them keep "
               "working once they are converted to the stored files.</p>\n";
        if (link % 4 == 0)
            out += "<img src=\"/site/img/picture" + std::to_string(to % 50) +
                   ".jpg\" alt=\"picture\" width=\"120\" height=\"80\">\n";
    }
    out += "</body></html>\n";
    return out;
}

// The reference: every file copied as it is.
std::uint64_t CopyTree(const fs::path& from, const fs::path& to) {
    std::uint64_t bytes = 0;
    const std::size_t prefix = from.string().size();
    for (const auto& entry : fs::recursive_directory_iterator(from)) {
        const fs::path target = to.string() + entry.path().string().substr(prefix);
        if (entry.is_directory()) {
            fs::create_directories(target);
            continue;
        }
        fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
        bytes += entry.file_size();
    }
    return bytes;
}

// The command line: two optional numbers and folders, then the options.
struct CVQBenchArgs {
    std::size_t pages = 20000;
    fs::path base = fs::temp_directory_path();
    fs::path keep;        // empty: the copies go with the bench's folder
    int passOnly = 0;     // threads of the one pass; 0: the full comparison
    std::string perfFifo; // a profiler's control
};

CVQBenchArgs ReadArgs(int argc, char** argv) {
    CVQBenchArgs args;
    int plain = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--keep" && i + 1 < argc)
            args.keep = argv[++i];
        else if (arg == "--perf-fifo" && i + 1 < argc)
            args.perfFifo = argv[++i];
        else if (arg == "--pass-only" && i + 1 < argc)
            args.passOnly = std::max(1, std::atoi(argv[++i]));
        else if (plain++ == 0)
            args.pages = std::strtoul(arg.c_str(), nullptr, 10);
        else
            args.base = arg;
    }
    return args;
}

// Tells a profiler waiting on the fifo to start or stop recording.
void TellProfiler(const std::string& fifo, const char* word) {
    if (fifo.empty())
        return;
    std::ofstream(fifo) << word << '\n' << std::flush;
}

// `cp -r` of the same files, as a user makes a copy.
double ShellCopySeconds(const fs::path& from, const fs::path& to) {
    const std::string command = "cp -r '" + from.string() + "' '" + to.string() + "'";
    const Clock::time_point start = Clock::now();
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "%s failed\n", command.c_str());
    return Seconds(start);
}

} // namespace

int main(int argc, char** argv) {
    const CVQBenchArgs args = ReadArgs(argc, argv);
    const std::size_t pages = args.pages;
    const fs::path folder = args.base / ("vq_conversion_bench_" + std::to_string(::getpid()));
    const fs::path pristine = folder / "pristine";
    const fs::path save = folder / "save";

    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < pages; ++i) {
        const fs::path path = pristine / PageName(i);
        fs::create_directories(path.parent_path());
        const std::string text = MakePage(i, pages);
        std::ofstream(path, std::ios::binary) << text;
        bytes += text.size();
    }

    CVQProgramOptions options;
    CVQDoc doc(options);
    doc.SetUserPresent(false);
    doc.EditSettings([&](CVQPrjSettings& s) {
        s.projectDir = save.string() + "/";
        s.startUrl = {kSite + "index.html"};
        s.updLinks = 1;
    });
    doc.ExpandSaveDirectory(false);
    doc.SetStartDirUrl(kSite);
    CVQDocTree& tree = doc.Tree();
    CVQDocNode* start = tree.AddPage(tree.Root());
    tree.SetAddress(start, kSite + "index.html");
    for (std::size_t i = 0; i < pages; ++i) {
        CVQNodeInit init;
        const std::string address = kSite + PageName(i);
        const std::string path = (save / PageName(i)).string();
        init.address = address;
        init.localPath = path;
        init.group = 1;
        init.status = kStatusDownloaded;
        init.dirPosition = 1;
        tree.AddNode(start, init);
    }
    doc.RebuildAddressIndex();

    CVQLinkConversion conversion;
    CVQConversionPass pass(conversion);
    doc.SetLinkConverter(&conversion);

    const double mb = static_cast<double>(bytes) / 1048576.0;
    std::printf("site: %zu pages, %.1f MB (best of 3 rounds)\n", pages, mb);
    double bestCopy = 1e30;
    double bestShellCopy = 1e30;
    for (int round = 0; args.passOnly == 0 && round < 3; ++round) {
        fs::remove_all(save);
        ::sync();
        const Clock::time_point copyStart = Clock::now();
        CopyTree(pristine, save);
        bestCopy = std::min(bestCopy, Seconds(copyStart));
        fs::remove_all(save);
        ::sync();
        bestShellCopy = std::min(bestShellCopy, ShellCopySeconds(pristine, save));
    }
    if (args.passOnly == 0) {
        std::printf("plain copy:      %7.2f s  %8.0f pages/s  %7.1f MB/s\n", bestCopy,
                    static_cast<double>(pages) / bestCopy, mb / bestCopy);
        std::printf("cp -r:           %7.2f s  %8.0f pages/s  %7.1f MB/s\n", bestShellCopy,
                    static_cast<double>(pages) / bestShellCopy, mb / bestShellCopy);
    }

    // The pass on one thread, then on the project's connections.
    std::vector<int> threadCounts{1, CVQPrjSettings().threads};
    if (args.passOnly > 0)
        threadCounts = {args.passOnly};
    for (const int threads : threadCounts) {
        doc.EditSettings([&](CVQPrjSettings& s) { s.threads = threads; });
        double bestPass = 1e30;
        std::pair<double, double> passProcessor{1e30, 1e30};
        std::size_t rewritten = 0;
        for (int round = 0; round < (args.passOnly > 0 ? 1 : 3); ++round) {
            fs::remove_all(save);
            CopyTree(pristine, save);
            ::sync();
            TellProfiler(args.perfFifo, "enable");
            const Clock::time_point passStart = Clock::now();
            const auto [userBefore, systemBefore] = ProcessorSeconds();
            const CVQConversionResult result = pass.Convert(doc, kConvertAllFiles);
            TellProfiler(args.perfFifo, "disable");
            const auto [userAfter, systemAfter] = ProcessorSeconds();
            const double seconds = Seconds(passStart);
            if (seconds < bestPass)
                passProcessor = {userAfter - userBefore, systemAfter - systemBefore};
            bestPass = std::min(bestPass, seconds);
            rewritten = result.rewritten - result.failed;
        }
        std::printf("conversion pass, %d thread(s): %7.2f s  %8.0f pages/s  %7.1f MB/s  (%zu "
                    "pages rewritten)\n",
                    threads, bestPass, static_cast<double>(pages) / bestPass, mb / bestPass,
                    rewritten);
        std::printf("  of which        %7.2f s in the program, %.2f s in the system\n",
                    passProcessor.first, passProcessor.second);
        if (args.passOnly == 0)
            std::printf("  pass / copy:     %7.2f   pass / cp -r: %7.2f\n", bestPass / bestCopy,
                        bestPass / bestShellCopy);
        if (!args.keep.empty()) {
            const fs::path kept = args.keep / ("threads-" + std::to_string(threads));
            fs::remove_all(kept);
            fs::create_directories(args.keep);
            std::error_code error;
            fs::rename(save, kept, error);
            if (error) // another file system
                fs::copy(save, kept, fs::copy_options::recursive);
        }
    }
    fs::remove_all(folder);
    return 0;
}
