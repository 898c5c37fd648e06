// Address mapping and link resolution rates on a table of realistic addresses.
#include "core/address/address.h"
#include "core/address/local_path_mapper.h"

#include <array>
#include <benchmark/benchmark.h>

namespace {

// Five addresses, one per case the mapper handles; the fifth is three long literals joined at
// compile time into one string, so it is a single entry of the table.
constexpr std::array<const char*, 5> kAddresses = {
    "http://www.example.com/docs/guide/intro.html",                           // plain
    "http://www.example.com/docs/search.php?q=offline+browser&page=2",        // query
    "http://www.example.com/docs/a/b/c/d/e/f/g/h/i/j/k/deep/file%20name.htm", // deep
    "http://cdn.other.net/static/img/logo.png",                               // other server
    "http://www.example.com/docs/" // hashed: longer than the plain limit
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
    "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccc.html",
};

// Each link is resolved against the same folder and page, in turn: a plain relative name, a parent
// step, a path from the server's root, a scheme-relative address and an absolute address with a
// fragment.
constexpr std::array<const char*, 5> kLinks = {
    "intro.html", "../api/index.html", "/root/page.htm", "//cdn.other.net/x.js",
    "http://www.example.com/docs/guide/next.html#section"};

// Returns fresh rules each call; the save folder holds a space, so mapped paths contain one too.
CVQPathRules Rules() {
    CVQPathRules rules;
    rules.saveDir = "/home/user/Documents/My Downloads/example/";
    rules.startDirUrl = "http://www.example.com/docs/";
    rules.htmlExtensions = {"htm",  "html", "shtm", "shtml", "htms", "htmlx", "asp",  "pl",  "stm",
                            "stml", "idc",  "htx",  "xsp",   "css",  "xml",   "rxml", "cfm", "cgi",
                            "htmp", "php",  "php3", "nsf",   "jsp",  "aspx",  "wml",  "rss", "htc"};
    return rules;
}

void BM_MapToLocalPath(benchmark::State& state) {
    // The mapper is built once, outside the timed loop, so only Map is measured.
    const CVQLocalPathMapper mapper(Rules());
    // DenseRange below makes range(0) run from 0 to 4, one benchmark per table entry.
    const char* address = kAddresses[static_cast<std::size_t>(state.range(0))];
    // DoNotOptimize keeps each result alive so the call is not dropped as unused.
    for (auto _ : state)
        benchmark::DoNotOptimize(mapper.Map(address, true, true));
    // One mapping counts as one item, so the report shows mappings per second.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MapToLocalPath)->DenseRange(0, static_cast<int>(kAddresses.size()) - 1);

void BM_ResolveLink(benchmark::State& state) {
    const char* link = kLinks[static_cast<std::size_t>(state.range(0))];
    for (auto _ : state) {
        // The flag is reset before every call so each resolution starts from the same state.
        bool flag = false;
        benchmark::DoNotOptimize(vq::ResolveLink(link, "http://www.example.com/docs/guide/",
                                                 "http://www.example.com/docs/guide/intro.html",
                                                 &flag));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ResolveLink)->DenseRange(0, static_cast<int>(kLinks.size()) - 1);

} // namespace
