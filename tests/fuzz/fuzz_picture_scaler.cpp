// Pictures from any site shrunk for a handheld copy (first byte: the factor and the target's
// format). Decoding, scaling and encoding never fail hard; a success yields a picture.
#include "platform/picture_scaler.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/tmp/vq_fuzz_picture_" + std::to_string(getpid());
    static const char* const kTargets[] = {"a.png", "a.jpg", "a.bmp", "a.gif"};
    if (size == 0)
        return 0;
    const int factor = 1 + data[0] % 4;
    const char* target = kTargets[(data[0] >> 2) % 4];
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    std::string bytes;
    if (CVQPictureScaler::Scale(path, factor, target, bytes) && bytes.empty())
        std::abort();
    return 0;
}
