// robots.txt from a hostile server: read, then asked about a path taken from the same input.
#include "core/engine/robots_rules.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.rfind('\x01');
    const std::string_view file = input.substr(0, split);
    const std::string_view path = split == std::string_view::npos ? "/" : input.substr(split + 1);
    const CVQRobotsRules rules = CVQRobotsRules::Parse(file, "Velloquin");
    (void)rules.Allows(path);
    (void)rules.CrawlDelay();
    return 0;
}
