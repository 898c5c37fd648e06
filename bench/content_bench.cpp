// Link extraction throughput on generated pages: the scan alone, with each link cleaned,
// tested and resolved as the project would before it looks the address up.
#include "bench/content_corpus.h"
#include "core/address/address.h"
#include "core/content/byte_source.h"
#include "core/content/link_cleanup.h"
#include "core/content/link_test.h"
#include "core/content/page_scanner.h"
#include "core/content/tag_handlers.h"
#include "core/content/tag_processor.h"
#include "core/project/project_settings.h"

#include <benchmark/benchmark.h>
#include <unordered_set>

namespace {

using vqbench::PageKind;

// Does with each found link what the project does: clean it, drop it if it cannot be followed,
// resolve it against a fixed folder and page, and keep its lookup key; the set makes repeated
// links count once.
class CVQResolvingSink : public CVQLinkSink {
public:
    void Links(CVQLinkList& links, int, const CVQTagPlace&) override {
        for (const CVQFoundLink& link : links) {
            const std::string clean = CVQLinkCleanup::Clean(link.text);
            if (!CVQLinkCleanup::IsFollowable(clean))
                continue;
            m_keys.insert(vq::LookupKey(vq::ResolveLink(clean, kDir, kPage)));
        }
    }
    std::size_t Distinct() const { return m_keys.size(); }

private:
    static constexpr const char* kDir = "http://www.example.com/docs/guide/";
    static constexpr const char* kPage = "http://www.example.com/docs/guide/page.html";
    std::unordered_set<std::string> m_keys;
};

// The page is generated once, and the settings, classifier, test and handlers are built once,
// outside the timed loop.
void BM_ScanPage(benchmark::State& state, PageKind kind) {
    const std::string page = vqbench::MakePage(kind, static_cast<std::size_t>(state.range(0)));
    const CVQPrjSettings settings;
    const CVQFileClassifier classifier(settings);
    const CVQLinkTest test(classifier);
    const CVQScanOptions options;
    const CVQTagHandlers handlers(test, options);
    std::size_t links = 0;
    for (auto _ : state) {
        // A new sink and processor each pass, so the set starts empty and Distinct counts one
        // scan's links.
        CVQResolvingSink sink;
        CVQTagProcessor processor(handlers, sink);
        // Wrapping the text in a byte source happens inside the loop and is timed with the scan.
        const auto source = CVQByteSource::FromText(page);
        CVQPageScanner().Scan(*source, processor);
        links = sink.Distinct();
    }
    // Bytes processed are iterations times page size, which gives the reported throughput.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
    // Taken from the last pass; every pass scans the same page.
    state.counters["links"] = static_cast<double>(links);
}

// 1 << 20 is 1,048,576; 1 << 19 is 524,288; 100 << 10 is 102,400.
BENCHMARK_CAPTURE(BM_ScanPage, documentation, PageKind::Documentation)->Arg(1 << 20);
BENCHMARK_CAPTURE(BM_ScanPage, link_dense, PageKind::LinkDense)->Arg(1 << 19);
BENCHMARK_CAPTURE(BM_ScanPage, scripts_styles, PageKind::ScriptsAndStyles)->Arg(1 << 20);
BENCHMARK_CAPTURE(BM_ScanPage, typical, PageKind::Typical)->Arg(100 << 10);

} // namespace
