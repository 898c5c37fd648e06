// Pages from any site rewritten with the reduce factor (first byte: the factor). Only digits of
// values may change: the rewrite never grows a page nor touches any other byte's order.
#include "core/export/page_shrinker.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const int factor = 2 + data[0] % 4;
    const std::string page(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string shrunk = CVQPageShrinker::ShrinkChunk(page, factor);
    if (shrunk.size() > page.size())
        std::abort();
    std::string a, b;
    for (char c : page)
        if (c < '0' || c > '9')
            a += c;
    for (char c : shrunk)
        if (c < '0' || c > '9')
            b += c;
    if (a != b)
        std::abort();
    return 0;
}
