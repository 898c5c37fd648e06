// Figures for a large contents tree: memory in use, address lookups, both walks, and project-file
// save and load times. Usage: bench_project [nodes] [folder for the project file]
#include "core/project/doc_tree.h"
#include "core/project/project_file.h"
#include "core/project/project_settings.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Reads the second field of /proc/self/statm (resident pages) and converts it to megabytes of
// 1048576 bytes using the system page size; if the file cannot be read, both fields stay 0 and the
// result is 0.
double ResidentMb() {
    long pages = 0;
    long resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

const std::string kSite = "http://www.example-site.com/";
const std::string kSave = "/home/user/My Downloads/Example Site/www.example-site.com/";

// One node in five is a page (indices 0, 5, 10, …); all other nodes are files.
bool IsPage(std::size_t i) {
    return i == 0 || i % 5 == 0;
}

// Spreads nodes over 97 sections and 13 topics, with the index in the name keeping every address
// unique: i = 5 gives "section5/topic5/article-5.html", and i = 3 gives
// "images/section3/topic3/picture-3.jpg".
std::string RelativeName(std::size_t i) {
    const std::string dir =
        "section" + std::to_string(i % 97) + "/topic" + std::to_string(i % 13) + "/";
    if (IsPage(i))
        return dir + "article-" + std::to_string(i) + ".html";
    return "images/" + dir + "picture-" + std::to_string(i) + ".jpg";
}

// A site of pages with 30 links each (6 pages, 24 images and other files), filled level by level.
void BuildTree(CVQDocTree& tree, std::size_t count) {
    CVQDocNode* root = tree.CreateRoot("Example Site");
    std::vector<CVQDocNode*> pages;
    std::size_t nextPage = 0;
    CVQDocNode* parent = root;
    for (std::size_t i = 0; i < count; ++i) {
        // Node 0 goes under the root, nodes 1 to 30 under pages[0] (node 0), nodes 31 to 60 under
        // pages[1] (node 5), and so on. Each block of 30 indices adds 6 pages but uses only 1, so
        // pages[nextPage] always exists.
        if (i > 0 && (i - 1) % 30 == 0)
            parent = pages[nextPage++];
        const bool page = IsPage(i);
        const std::string rel = RelativeName(i);
        const std::string title = page ? "Example Site - Section " + std::to_string(i % 97) +
                                             " - Article " + std::to_string(i)
                                       : "picture-" + std::to_string(i) + ".jpg";
        const std::string address = kSite + rel;
        const std::string local = kSave + rel;
        CVQDocNode* node = tree.AddNode(parent, CVQNodeInit{.kind = page ? kNodePage : kNodeFile,
                                                            .address = address,
                                                            .title = title,
                                                            .localPath = local,
                                                            .group = page ? 1 : 2,
                                                            .dirPosition = 2,
                                                            .level = static_cast<int>(i % 7),
                                                            .status = kStatusDownloaded});
        // Sizes range from 1000 to 50999 bytes.
        node->size = static_cast<std::uint32_t>(1000 + i % 50000);
        if (page)
            pages.push_back(node);
    }
}

void Run(std::size_t count, const std::string& folder) {
    std::printf("--- %zu nodes\n", count);
    // Memory is measured as the growth in resident size from this point, so it includes what the
    // allocator keeps as well as the nodes.
    const double baseMb = ResidentMb();
    CVQDocTree tree;
    auto start = Clock::now();
    BuildTree(tree, count);
    const double buildSeconds = Seconds(start);
    const double treeMb = ResidentMb() - baseMb;

    start = Clock::now();
    // A failed index build is only reported; the lookups below still run against the tree.
    if (!tree.RebuildIndex())
        std::printf("index could not be built\n");
    const double indexSeconds = Seconds(start);
    const double allMb = ResidentMb() - baseMb;

    // The fixed seed gives the same sample on every run. All 100000 sampled addresses exist in the
    // tree, and the lookup loop goes through the sample ten times.
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> pick(0, count - 1);
    std::vector<std::string> sample;
    for (std::size_t i = 0; i < 100000; ++i)
        sample.push_back(kSite + RelativeName(pick(random)));
    const std::size_t lookups = 1000000;
    std::size_t found = 0;
    start = Clock::now();
    for (std::size_t i = 0; i < lookups; ++i)
        found += tree.FindByAddress(sample[i % sample.size()]) != nullptr;
    // RelativeName never produces "missing/", so these 100000 lookups measure misses; the found
    // count can reach at most the 1000000 hits.
    for (std::size_t i = 0; i < lookups / 10; ++i)
        found += tree.FindByAddress(kSite + "missing/" + std::to_string(i) + ".htm") != nullptr;
    const double findSeconds = Seconds(start);

    std::size_t visited = 0;
    start = Clock::now();
    // The comma expression counts the node and then returns true. visited is not reset, so the
    // printed count is the sum of both walks.
    tree.WalkPreOrder(nullptr, [&visited](CVQDocNode&) { return ++visited, true; });
    const double preSeconds = Seconds(start);
    start = Clock::now();
    tree.WalkLevelOrder(nullptr, [&visited](CVQDocNode&) { return ++visited, true; });
    const double levelSeconds = Seconds(start);

    CVQPrjSettings settings;
    settings.startUrl = {kSite + "section1/topic1/article-0.html"};
    settings.projectDir = "/home/user/My Downloads/Example Site/";
    const std::string path = folder + "/bench.vqp";
    // A save in its two steps: the bytes, built while the tree is locked (workers and views
    // wait), then the file, written with no lock held.
    const CVQProjectFile file(path, "/home/user/My Downloads/Example Site");
    // Only the serialization is timed under tree.Lock(); the file write after the block runs with
    // the lock released.
    start = Clock::now();
    std::string bytes;
    {
        std::lock_guard lock(tree.Lock());
        bytes = file.Bytes(settings, tree);
    }
    const double lockedSeconds = Seconds(start);
    start = Clock::now();
    const VQFileResult saved = file.Write(bytes, "");
    const double writeSeconds = Seconds(start);
    // Replaces the serialized bytes with an empty string before the load so that they do not stay
    // in memory during it.
    bytes = std::string();
    std::error_code ec;
    // With an error code, file_size returns the largest uintmax_t instead of throwing, so a
    // missing file shows up as a huge size.
    const auto fileSize = std::filesystem::file_size(path, ec);

    // The saved tree is emptied and the file is read into a separate tree, so the load starts from
    // an empty structure.
    tree.Clear();
    CVQPrjSettings read;
    CVQDocTree loaded;
    start = Clock::now();
    const VQFileResult result =
        CVQProjectFile(path, "/home/user/My Downloads/Example Site").Read(read, loaded);
    const double loadSeconds = Seconds(start);
    std::filesystem::remove(path, ec);

    std::printf("build        %.2f s\n", buildSeconds);
    std::printf("memory       tree %.0f MB, with index %.0f MB (%.0f bytes a node)\n", treeMb,
                allMb, allMb * 1048576.0 / static_cast<double>(count));
    std::printf("index build  %.3f s\n", indexSeconds);
    // The rate divides all 1.1 million lookups, hits and misses, by the time, while found is shown
    // against the 1 million hit lookups only.
    std::printf("find         %.2f M lookups/s (%zu found of %zu)\n",
                static_cast<double>(lookups + lookups / 10) / findSeconds / 1e6, found, lookups);
    std::printf("walks        pre-order %.3f s, level-order %.3f s (%zu visits)\n", preSeconds,
                levelSeconds, visited);
    std::printf("save         %.2f s with the tree locked, then %.2f s writing (%s, %.0f MB)\n",
                lockedSeconds, writeSeconds, saved == VQFileResult::Ok ? "ok" : "FAILED",
                static_cast<double>(fileSize) / 1048576.0);
    std::printf("load         %.2f s (%s, %zu nodes)\n", loadSeconds,
                result == VQFileResult::Ok ? "ok" : "FAILED", loaded.NodeCount() + 1);
}

} // namespace

int main(int argc, char** argv) {
    // Defaults to 1000000 nodes and the system temporary folder.
    const std::size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;
    const std::string folder = argc > 2 ? argv[2] : std::filesystem::temp_directory_path().string();
    Run(count, folder);
    return 0;
}
