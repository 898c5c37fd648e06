/*
 * Tests CVQPictureScaler::Scale, which reads a picture file, shrinks it by a whole-number factor
 * and returns the bytes in a format chosen from the target name. The helpers build one-colour
 * pictures with stb, tell a format by its leading bytes, and decode the result with stb or
 * turbojpeg to check its size and first pixel. Each source is written to a new file by the
 * fixture, and a failed Scale must leave the caller's bytes untouched.
 */
#include "platform/picture_scaler.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include <string>
#include <turbojpeg.h>
#include <vector>

namespace {

using vq::test::WriteFile;

// stb write callback: appends each piece it writes to the std::string passed as context.
void Append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

// A picture of one colour; the first channels of colour are used, the rest stay as given.
std::string Picture(int width, int height, std::vector<unsigned char> colour, bool jpeg = false) {
    // The colour's length sets the channel count, from 1 (grey) to 4 (colour with alpha).
    const int channels = static_cast<int>(colour.size());
    std::vector<unsigned char> pixels;
    for (int i = 0; i < width * height; ++i)
        pixels.insert(pixels.end(), colour.begin(), colour.end());
    std::string bytes;
    if (jpeg)
        stbi_write_jpg_to_func(Append, &bytes, width, height, channels, pixels.data(), 95);
    else
        stbi_write_png_to_func(Append, &bytes, width, height, channels, pixels.data(), 0);
    return bytes;
}

struct CVQDecoded {
    int width = 0, height = 0, channels = 0;
    std::vector<unsigned char> firstPixel;
};

// Tells a format by the first bytes only; anything else gives "?".
std::string Magic(const std::string& bytes) {
    if (bytes.rfind("BM", 0) == 0)
        return "bmp";
    if (bytes.rfind("\xFF\xD8\xFF", 0) == 0)
        return "jpeg";
    if (bytes.rfind("\x89PNG", 0) == 0)
        return "png";
    return "?";
}

// Always decodes to three RGB channels; firstPixel stays empty if decoding fails, which makes the
// size checks that follow fail.
CVQDecoded DecodeJpeg(const std::string& bytes) {
    CVQDecoded decoded;
    tjhandle jpeg = tjInitDecompress();
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    int subsampling = 0, colourSpace = 0;
    tjDecompressHeader3(jpeg, data, bytes.size(), &decoded.width, &decoded.height, &subsampling,
                        &colourSpace);
    decoded.channels = 3;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(decoded.width) * decoded.height * 3);
    if (tjDecompress2(jpeg, data, bytes.size(), pixels.data(), decoded.width, 0, decoded.height,
                      TJPF_RGB, 0) == 0)
        decoded.firstPixel.assign(pixels.begin(), pixels.begin() + 3);
    tjDestroy(jpeg);
    return decoded;
}

// Anything that is not JPEG is decoded by stb with the channels it was stored with, so grey and
// alpha stay visible to the tests.
CVQDecoded Decode(const std::string& bytes) {
    if (Magic(bytes) == "jpeg")
        return DecodeJpeg(bytes);
    CVQDecoded decoded;
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                            static_cast<int>(bytes.size()), &decoded.width,
                                            &decoded.height, &decoded.channels, 0);
    if (pixels)
        decoded.firstPixel.assign(pixels, pixels + decoded.channels);
    stbi_image_free(pixels);
    return decoded;
}

class PictureScaler : public ::testing::Test {
protected:
    std::string Source(const std::string& bytes) {
        // Numbered names, so sources made in one test never overwrite each other.
        const std::string path = m_dir.File("source" + std::to_string(m_sources++));
        WriteFile(path, bytes);
        return path;
    }

    CVQTempDir m_dir;
    int m_sources = 0;
};

// Every name a copy may carry: the format written and the picture it holds.
TEST_F(PictureScaler, EachTargetNameGetsItsFormatAndGifOrTiffBecomePng) {
    const std::string source = Source(Picture(40, 21, {0, 0, 255}));
    struct Case {
        const char* target;
        const char* format;
    };
    // The extension decides the format and is case-sensitive: .JPG and .webp fall back to bmp, a
    // name without an extension gives jpeg, and a dot in the folder name is not an extension.
    for (const Case& c :
         {Case{"a.bmp", "bmp"}, Case{"a.jpg", "jpeg"}, Case{"a.jpeg", "jpeg"}, Case{"a.png", "png"},
          Case{"a.gif", "png"}, Case{"a.tiff", "png"}, Case{"a.JPG", "bmp"}, Case{"a.webp", "bmp"},
          Case{"pictures/a", "jpeg"}, Case{"dir.d/a", "jpeg"}}) {
        SCOPED_TRACE(c.target);
        std::string bytes;
        ASSERT_TRUE(CVQPictureScaler::Scale(source, 2, c.target, bytes));
        EXPECT_EQ(Magic(bytes), c.format);
        const CVQDecoded small = Decode(bytes);
        // 40 × 21 halved gives 20 × 10: the odd row is dropped.
        EXPECT_EQ(small.width, 20);
        EXPECT_EQ(small.height, 10);
        ASSERT_GE(small.firstPixel.size(), 3u);
        // Loose limits, since JPEG may shift the pure blue slightly.
        EXPECT_LE(small.firstPixel[0], 8);
        EXPECT_LE(small.firstPixel[1], 8);
        EXPECT_GE(small.firstPixel[2], 247);
    }
}

// Grey, grey with alpha and colour with alpha keep their channels and their values: a
// half-transparent colour neither darkens nor loses its transparency.
TEST_F(PictureScaler, ChannelsAndTransparencyAreKept) {
    const std::vector<std::vector<unsigned char>> colours = {
        {90}, {90, 128}, {200, 30, 10, 128}, {200, 30, 10}};
    for (const std::vector<unsigned char>& colour : colours) {
        SCOPED_TRACE(colour.size());
        std::string bytes;
        ASSERT_TRUE(CVQPictureScaler::Scale(Source(Picture(9, 9, colour)), 3, "a.png", bytes));
        const CVQDecoded small = Decode(bytes);
        EXPECT_EQ(small.width, 3);
        ASSERT_EQ(small.firstPixel.size(), colour.size());
        for (std::size_t i = 0; i < colour.size(); ++i)
            EXPECT_NEAR(small.firstPixel[i], colour[i], 1) << "channel " << i;
    }
    // Opaque red beside transparent black: the mixed pixel is a lighter red, not a dark one.
    const unsigned char edge[] = {255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0};
    std::string png;
    stbi_write_png_to_func(Append, &png, 2, 2, 4, edge, 0);
    std::string bytes;
    ASSERT_TRUE(CVQPictureScaler::Scale(Source(png), 2, "a.png", bytes));
    EXPECT_EQ(Decode(bytes).firstPixel, (std::vector<unsigned char>{255, 0, 0, 128}));

    ASSERT_TRUE(
        CVQPictureScaler::Scale(Source(Picture(30, 30, {0, 200, 0}, true)), 4, "b.jpg", bytes));
    // 30 / 4 = 7.5, so the JPEG shrinks to 7 pixels across.
    EXPECT_EQ(Decode(bytes).width, 7);
}

// What cannot become a smaller picture fails, and leaves the caller's bytes as they were: the copy
// then takes the file as it is.
TEST_F(PictureScaler, DamagedTinyOrHugePicturesFail) {
    const std::string good = Picture(64, 64, {1, 2, 3});
    // The header's width and height (bytes 16 to 23) claim 60000 by 60000 pixels.
    std::string huge = Picture(4, 4, {1, 2, 3});
    for (std::size_t at : {16, 20})
        huge.replace(at, 4, std::string("\x00\x00\xEA\x60", 4));
    // A Huffman table that claims more codes than a table holds.
    std::string badTable = Picture(64, 64, {1, 2, 3}, true);
    const std::size_t table = badTable.find("\xFF\xC4");
    ASSERT_NE(table, std::string::npos);
    // The +5 skips the marker, the two length bytes and the table's class byte, reaching the 16
    // counts of codes per length.
    badTable.replace(table + 5, 16, std::string(16, '\xFF'));
    struct Case {
        const char* what;
        std::string path;
        int factor;
    };
    for (const Case& c :
         {Case{"missing", m_dir.File("none.png"), 2}, Case{"empty", Source(""), 2},
          Case{"not a picture", Source("<html>not a picture</html>"), 2},
          Case{"cut short", Source(good.substr(0, good.size() / 2)), 2},
          Case{"header only", Source(good.substr(0, 33)), 2}, Case{"huge header", Source(huge), 2},
          Case{"bad JPEG table", Source(badTable), 2},
          Case{"smaller than one pixel", Source(Picture(3, 200, {9, 9, 9})), 4},
          Case{"large factor", Source(good), 1000}, Case{"factor zero", Source(good), 0}}) {
        SCOPED_TRACE(c.what);
        std::string bytes = "unchanged";
        EXPECT_FALSE(CVQPictureScaler::Scale(c.path, c.factor, "a.png", bytes));
        EXPECT_EQ(bytes, "unchanged");
    }
    std::string bytes;
    // Factor 1 on a single pixel is not a shrink, yet it succeeds and keeps the width.
    ASSERT_TRUE(CVQPictureScaler::Scale(Source(Picture(1, 1, {5, 5, 5})), 1, "a.png", bytes));
    EXPECT_EQ(Decode(bytes).width, 1);
    // A JPEG cut short still shows its top, as a browser shows it.
    const std::string jpeg = Picture(64, 64, {1, 2, 3}, true);
    ASSERT_TRUE(
        CVQPictureScaler::Scale(Source(jpeg.substr(0, jpeg.size() - 6)), 2, "a.png", bytes));
    // With its last 6 bytes gone the JPEG still decodes, and halving its 64 pixels gives 32.
    EXPECT_EQ(Decode(bytes).width, 32);
}

} // namespace
