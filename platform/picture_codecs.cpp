// The picture library's decoders, scaler and encoders, compiled once for the whole program.
#include <cstdlib>
#include <zlib.h>

namespace {

// PNG data squeezed by zlib, which packs tighter than the library's own deflate, at zlib's default
// level as PNG writers commonly use; the library frees the result with free().
unsigned char* DeflateForPng(unsigned char* data, int length, int* outLength, int /*quality*/) {
    uLongf bound = compressBound(static_cast<uLong>(length));
    auto* out = static_cast<unsigned char*>(std::malloc(bound));
    if (!out)
        return nullptr;
    if (compress2(out, &bound, data, static_cast<uLong>(length), Z_DEFAULT_COMPRESSION) != Z_OK) {
        std::free(out);
        return nullptr;
    }
    *outLength = static_cast<int>(bound);
    return out;
}

} // namespace

// No failure texts: the library would keep the last one in a variable shared by all threads.
#define STBI_NO_FAILURE_STRINGS
// Only the formats of web pictures that libjpeg-turbo does not read: every other decoder would be
// one more parser of foreign bytes.
#define STBI_ONLY_PNG
#define STBI_ONLY_GIF
#define STBI_ONLY_BMP
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#define STBIW_ZLIB_COMPRESS DeflateForPng
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>
