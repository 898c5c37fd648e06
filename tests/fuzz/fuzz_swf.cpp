// Any movie is read to its end without harm, and a movie the rewrite changed is still whole:
// every tag length fits and the header's length is the length of the uncompressed movie.
//
// The first byte chooses the form: odd bytes make the rest the tags of a movie with a fixed
// header, compressed when bit 1 is set too; even bytes take the rest as the file itself.
#include "core/content/swf_stream.h"
#include "core/content/swf_util.h"
#include "core/project/doc.h"
#include "tests/fuzz/fuzz_project.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <zlib.h>

namespace {

std::string Movie(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || (data[0] & 1) == 0)
        return std::string(reinterpret_cast<const char*>(data) + (size ? 1 : 0),
                           size ? size - 1 : 0);
    const std::string rest = std::string(1, '\0') + std::string("\x00\x0C\x01\x00", 4) +
                             std::string(reinterpret_cast<const char*>(data) + 1, size - 1);
    const bool compressed = (data[0] & 2) != 0;
    std::string header = compressed ? "CWS" : "FWS";
    header += '\x08';
    const auto length = static_cast<std::uint32_t>(8 + rest.size());
    for (int i = 0; i < 4; ++i)
        header += static_cast<char>(length >> (8 * i));
    if (!compressed)
        return header + rest;
    uLongf packedSize = compressBound(static_cast<uLong>(rest.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
             reinterpret_cast<const Bytef*>(rest.data()), static_cast<uLong>(rest.size()));
    packed.resize(packedSize);
    return header + packed;
}

void Write(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

std::uintmax_t SizeOf(const std::string& path) {
    std::error_code ec;
    return std::filesystem::file_size(path, ec);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static CVQFuzzProject project("swf", "movie.swf");
    const std::string plain = project.File("plain.swf");
    const std::string bytes = Movie(data, size);
    Write(project.file, bytes);
    std::vector<std::string> links;
    CVQSwfUtil swf;
    swf.ScanFlash(project.file, links, "http://h.com/a/", project.doc, false);
    const std::uintmax_t before = SizeOf(project.file);
    swf.ScanFlash(project.file, links, "http://h.com/a/", project.doc, true);
    if (SizeOf(project.file) == before)
        return 0;
    // Changed: its length claim is true, and it reads again.
    CVQSwfStream stream;
    if (!stream.Open(project.file, CVQSwfUtil::kMaxMovieBytes) ||
        !swf.Decompress(project.file, plain) || SizeOf(plain) != stream.ClaimedLength())
        std::abort();
    return 0;
}
