// A compressed body as a hostile server sends it, fed in pieces: the first byte chooses the
// coding, the second the piece length. The decoded output is bounded as the transfer bounds it.
#include "core/net/content_decoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    static constexpr const char* kCodings[] = {"gzip", "deflate", "br", "zstd"};
    CVQContentDecoder decoder(kCodings[data[0] % 4]);
    const std::size_t piece = 1 + data[1];
    std::size_t produced = 0;
    const auto output = [&](const char*, std::size_t length) {
        produced += length;
        return produced < 64 * 1024 * 1024;
    };
    for (std::size_t at = 2; at < size; at += piece) {
        const std::size_t length = size - at < piece ? size - at : piece;
        if (decoder.Feed(reinterpret_cast<const char*>(data + at), length, output) !=
            CVQContentDecoder::kOk)
            break;
    }
    (void)decoder.Finished();
    return 0;
}
