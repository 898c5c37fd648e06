// Figures for the ZIP component: packing and unpacking a generated copy with and without a
// password, against zip -r / unzip (and 7z with AES-256 when it is installed) on the same files
// in the same run; megabytes per second and the peak memory of each run.
// Usage: bench_zip [files] [folder]   (default 20000 files of 5 KB on average, about 100 MB)
#include "platform/zip_archive.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
// The same password is used for the component's AES archive and is quoted in single quotes on the
// 7z command lines.
const std::string kPassword = "bench password";

// seconds is wall time including the fork and the wait; peakKb comes from ru_maxrss, which Linux
// reports in kilobytes; ok is set only for a normal exit with status 0.
struct Figures {
    double seconds = 0;
    long peakKb = 0;
    bool ok = false;
};

// Runs work in a child process, so that its time and peak memory are its own.
Figures Measure(const std::function<bool()>& work) {
    const auto start = Clock::now();
    // The child runs the work and leaves through _exit with 0 or 1, so exit handlers and stdio
    // flushing are skipped; wait4 then collects the child's own resource usage.
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(work() ? 0 : 1);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    Figures f;
    f.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    f.peakKb = usage.ru_maxrss;
    f.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return f;
}

// Discards the command's output. std::system returns the wait status, so the result is true only
// when the shell ran and the command exited with 0.
bool Shell(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Pages of text that compress as web pages do, and pictures that do not.
std::vector<std::string> MakeCopy(const std::string& root, int count, std::uint64_t& bytes) {
    std::vector<std::string> files;
    unsigned seed = 7;
    // A linear congruential generator modulo 2^32 with fixed seed 7, so every run writes the same
    // files.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int i = 0; i < count; ++i) {
        // Every fourth file (i % 4 == 3) is a picture, spread over 200 folders: i = 3 gives
        // section3/img3.gif, and i = 4 gives section4/page4.htm.
        const bool picture = i % 4 == 3;
        const std::string path = root + "/section" + std::to_string(i % 200) + "/" +
                                 (picture ? "img" : "page") + std::to_string(i) +
                                 (picture ? ".gif" : ".htm");
        fs::create_directories(fs::path(path).parent_path());
        // The target size is 1000 to 8999 bytes. Pages append whole paragraphs until they reach it
        // and may overshoot by one, so bytes adds the actual length.
        const std::size_t size = 1000 + next() % 8000;
        std::string text;
        text.reserve(size);
        while (text.size() < size) {
            if (picture)
                text += static_cast<char>(next() >> 16);
            else
                text += "<p>Section " + std::to_string(next() % 1000) + " <a href=\"page" +
                        std::to_string(next() % count) + ".htm\">more</a></p>\n";
        }
        std::ofstream(path, std::ios::binary).write(text.data(), static_cast<long>(text.size()));
        bytes += text.size();
        files.push_back(path);
    }
    return files;
}

bool Pack(const std::vector<std::string>& files, const std::string& root,
          const std::string& archive, const std::string& password) {
    CZipArchive zip;
    if (!zip.Open(archive, CZipArchive::kCreate))
        return false;
    zip.SetPassword(password);
    // Stops at the first file that cannot be added and returns false without calling Close.
    for (const std::string& file : files)
        if (!zip.AddNewFile(file, true, root))
            return false;
    return zip.Close();
}

bool Unpack(const std::string& archive, const std::string& target, const std::string& password) {
    CZipArchive zip;
    if (!zip.Open(archive, CZipArchive::kOpenExisting))
        return false;
    zip.SetPassword(password);
    // Entries are extracted by index from 0 to GetNoEntries() - 1, stopping at the first failure.
    for (int i = 0; i < zip.GetNoEntries(); ++i)
        if (!zip.ExtractFile(i, target, true))
            return false;
    return true;
}

void Row(const char* what, const Figures& f, double megabytes, double reference) {
    // Throughput is megabytes divided by seconds. With a reference, the ratio is reference time
    // over this time, cut to four characters: a tool at 2.0 s against 4.0 s here prints "x0.5".
    // The temporary behind c_str() lives until printf returns.
    std::printf("%-34s %7.2f s %8.1f MB/s %8.1f MB peak  %s%s\n", what, f.seconds,
                megabytes / f.seconds, static_cast<double>(f.peakKb) / 1024.0,
                reference > 0 ? ('x' + std::to_string(reference / f.seconds).substr(0, 4) +
                                 " of the tool's speed")
                                    .c_str()
                              : "",
                f.ok ? "" : "  FAILED");
}

} // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 20000;
    const std::string folder =
        argc > 2
            ? argv[2]
            : (fs::temp_directory_path() / ("vq-zip-bench-" + std::to_string(::getpid()))).string();
    const std::string copy = folder + "/copy";
    // Clears what an earlier run left in the folder before the files are generated.
    fs::remove_all(folder);
    std::uint64_t bytes = 0;
    const std::vector<std::string> files = MakeCopy(copy, count, bytes);
    // Throughput uses decimal megabytes (1e6), while peak memory is printed in units of 1024
    // kilobytes.
    const double mb = static_cast<double>(bytes) / 1e6;
    std::printf("%d files, %.1f MB, in %s\n", count, mb, copy.c_str());
    // Debian's 7zip package installs 7zz, p7zip-full installs 7z.
    const std::string sevenZip = Shell("command -v 7zz") ? "7zz" : "7z";
    const bool has7z = Shell("command -v " + sevenZip);

    auto clean = [&](const std::string& path) { fs::remove_all(folder + "/" + path); };
    // The packing runs must come first: the archives their children write to disk (zip.zip,
    // ours.zip, aes.zip, 7z.zip) are the inputs of the unpacking runs below, each of which
    // extracts to its own folder.
    const Figures zip =
        Measure([&] { return Shell("cd '" + copy + "' && zip -r -q ../zip.zip ."); });
    const Figures ours = Measure([&] { return Pack(files, copy, folder + "/ours.zip", ""); });
    const Figures oursAes =
        Measure([&] { return Pack(files, copy, folder + "/aes.zip", kPassword); });
    Figures sevenAes;
    if (has7z)
        sevenAes = Measure([&] {
            return Shell("cd '" + copy + "' && " + sevenZip + " a -tzip -mem=AES256 -p'" +
                         kPassword + "' ../7z.zip .");
        });
    const Figures unzip = Measure(
        [&] { return Shell("unzip -q '" + folder + "/zip.zip' -d '" + folder + "/out-unzip'"); });
    const Figures oursOut =
        Measure([&] { return Unpack(folder + "/ours.zip", folder + "/out-ours", ""); });
    const Figures oursAesOut =
        Measure([&] { return Unpack(folder + "/aes.zip", folder + "/out-aes", kPassword); });
    Figures sevenOut;
    if (has7z)
        sevenOut = Measure([&] {
            return Shell(sevenZip + " x -p'" + kPassword + "' -o'" + folder + "/out-7z' '" +
                         folder + "/7z.zip'");
        });

    struct Section {
        const char* title;
        const char* tool;
        const char* sevenTool;
        Figures plainTool, plainOurs, aesOurs, aesSeven;
    };
    // Packing and AES rows are compared against the plain tool's time, and the component's AES
    // rows also against 7z's time.
    const Section sections[] = {
        {"Packing (the component writes beside the name, flushes and reads every entry back)",
         "zip -r", "7z a -tzip -mem=AES256", zip, ours, oursAes, sevenAes},
        {"Unpacking", "unzip", "7z x (AES-256)", unzip, oursOut, oursAesOut, sevenOut},
    };
    for (const Section& s : sections) {
        std::printf("\n%s\n", s.title);
        Row(s.tool, s.plainTool, mb, 0);
        Row("CZipArchive, no password", s.plainOurs, mb, s.plainTool.seconds);
        Row("CZipArchive, AES-256", s.aesOurs, mb, s.plainTool.seconds);
        if (has7z) {
            Row(s.sevenTool, s.aesSeven, mb, 0);
            Row("CZipArchive, AES-256 against 7z", s.aesOurs, mb, s.aesSeven.seconds);
        }
    }

    // Memory with a tenth of the files, to show how it grows with their number.
    const std::vector<std::string> tenth(files.begin(), files.begin() + count / 10);
    // Packs the first count / 10 files with the password, so its peak can be set beside the full
    // AES run's peak.
    const Figures small =
        Measure([&] { return Pack(tenth, copy, folder + "/small.zip", kPassword); });
    std::printf("\nPeak memory packing %d files: %.1f MB; %d files: %.1f MB\n", count / 10,
                static_cast<double>(small.peakKb) / 1024.0, count,
                static_cast<double>(oursAes.peakKb) / 1024.0);
    // Removes the whole folder, including the generated copy and every archive, even when the
    // folder was given on the command line.
    clean("");
    return 0;
}
