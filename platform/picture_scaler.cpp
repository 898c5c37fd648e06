// Picture shrinking without a window system: JPEG pictures decoded by libjpeg-turbo, the others by
// the stb picture library, which also scales and encodes.
#include "platform/picture_scaler.h"

#include <cstdint>
#include <fstream>
#include <memory>
#include <stb/stb_image.h>
#include <stb/stb_image_resize.h>
#include <stb/stb_image_write.h>
#include <turbojpeg.h>
#include <vector>

namespace {

// A picture whose header claims more pixels than this is refused before it is decoded, so that a
// few bytes from a server cannot make the program claim gigabytes (256 MB at four channels).
constexpr std::int64_t kLargestPicture = std::int64_t{8192} * 8192;
// The scaler's set-up grows with the square of a side: a picture a few pixels high but a hundred
// thousand wide would take minutes.
constexpr int kLargestSide = 16384;
// No picture file of a web site comes near this; a larger one is not read into memory.
constexpr std::streamoff kLargestFile = std::streamoff{256} << 20;
// The quality the desktop's picture libraries use when none is asked for.
constexpr int kJpegQuality = 75;

enum class VQPictureFormat { kBmp, kJpeg, kPng };

// The format a picture is saved in, chosen by the extension of its name. GIF and TIFF cannot be
// written here and become PNG.
VQPictureFormat FormatFor(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return VQPictureFormat::kJpeg;
    const std::string extension = path.substr(dot + 1);
    if (extension == "gif" || extension == "png" || extension == "tiff")
        return VQPictureFormat::kPng;
    if (extension == "jpg" || extension == "jpeg")
        return VQPictureFormat::kJpeg;
    return VQPictureFormat::kBmp;
}

struct CVQPicture {
    std::vector<unsigned char> pixels; // rows top to bottom, channels interleaved
    int width = 0;
    int height = 0;
    int channels = 0;
};

bool ReadFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    const std::streamoff size = in.tellg();
    if (size <= 0 || size > kLargestFile)
        return false;
    bytes.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(bytes.data(), size));
}

bool Sensible(int width, int height) {
    return width > 0 && height > 0 && width <= kLargestSide && height <= kLargestSide &&
           std::int64_t{width} * height <= kLargestPicture;
}

bool IsJpeg(const std::string& bytes) {
    return bytes.size() > 3 && bytes.compare(0, 3, "\xFF\xD8\xFF") == 0;
}

struct CVQCloseJpeg {
    void operator()(void* handle) const { tjDestroy(handle); }
};

// libjpeg-turbo rather than stb for JPEG: stb's decoder writes past its tables on a damaged
// Huffman table. A picture cut short still decodes, as a browser shows it.
bool LoadJpeg(const std::string& bytes, CVQPicture& picture) {
    const std::unique_ptr<void, CVQCloseJpeg> jpeg(tjInitDecompress());
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto size = static_cast<unsigned long>(bytes.size());
    int width = 0, height = 0, subsampling = 0, colourSpace = 0;
    if (!jpeg ||
        tjDecompressHeader3(jpeg.get(), data, size, &width, &height, &subsampling, &colourSpace) !=
            0 ||
        !Sensible(width, height))
        return false;
    const bool grey = colourSpace == TJCS_GRAY;
    picture.width = width;
    picture.height = height;
    picture.channels = grey ? 1 : 3;
    picture.pixels.resize(static_cast<std::size_t>(width) * height * picture.channels);
    // The scan limit keeps a progressive picture of endless scans from taking minutes.
    return tjDecompress2(jpeg.get(), data, size, picture.pixels.data(), width, 0, height,
                         grey ? TJPF_GRAY : TJPF_RGB, TJFLAG_LIMITSCANS) == 0 ||
           tjGetErrorCode(jpeg.get()) == TJERR_WARNING;
}

bool LoadOther(const std::string& bytes, CVQPicture& picture) {
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int size = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(data, size, &width, &height, &channels) || !Sensible(width, height))
        return false;
    stbi_uc* pixels = stbi_load_from_memory(data, size, &width, &height, &channels, 0);
    if (!pixels)
        return false;
    picture.width = width;
    picture.height = height;
    picture.channels = channels;
    picture.pixels.assign(pixels, pixels + static_cast<std::size_t>(width) * height * channels);
    stbi_image_free(pixels);
    return channels >= 1 && channels <= 4;
}

bool Load(const std::string& source, CVQPicture& picture) {
    std::string bytes;
    if (!ReadFile(source, bytes))
        return false;
    return IsJpeg(bytes) ? LoadJpeg(bytes, picture) : LoadOther(bytes, picture);
}

// Grey with alpha and colour with alpha keep their alpha apart, so that transparent pixels do not
// darken the edges of what is drawn.
int AlphaChannel(int channels) {
    return channels == 2 || channels == 4 ? channels - 1 : STBIR_ALPHA_CHANNEL_NONE;
}

void Append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

bool Encode(VQPictureFormat format, int width, int height, int channels,
            const unsigned char* pixels, std::string& bytes) {
    switch (format) {
    case VQPictureFormat::kBmp:
        return stbi_write_bmp_to_func(Append, &bytes, width, height, channels, pixels) != 0;
    case VQPictureFormat::kJpeg:
        return stbi_write_jpg_to_func(Append, &bytes, width, height, channels, pixels,
                                      kJpegQuality) != 0;
    case VQPictureFormat::kPng:
        return stbi_write_png_to_func(Append, &bytes, width, height, channels, pixels,
                                      width * channels) != 0;
    }
    return false;
}

} // namespace

bool CVQPictureScaler::Available() {
    return true;
}

bool CVQPictureScaler::Scale(const std::string& source, int factor, const std::string& targetName,
                             std::string& bytes) {
    if (factor < 1)
        return false;
    CVQPicture picture;
    if (!Load(source, picture))
        return false;
    const int width = picture.width / factor;
    const int height = picture.height / factor;
    if (width < 1 || height < 1)
        return false;
    std::vector<unsigned char> small(static_cast<std::size_t>(width) * height * picture.channels);
    if (!stbir_resize_uint8_srgb(picture.pixels.data(), picture.width, picture.height, 0,
                                 small.data(), width, height, 0, picture.channels,
                                 AlphaChannel(picture.channels), 0))
        return false;
    std::string encoded;
    if (!Encode(FormatFor(targetName), width, height, picture.channels, small.data(), encoded))
        return false;
    bytes = std::move(encoded);
    return true;
}
