// Writing a rewritten movie: the 8-byte header, then the tags, deflated again for a movie that
// was compressed; at the end the header's length is set to what was written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

struct z_stream_s;

class CVQSwfOutput {
public:
    CVQSwfOutput();
    ~CVQSwfOutput();
    CVQSwfOutput(const CVQSwfOutput&) = delete;
    CVQSwfOutput& operator=(const CVQSwfOutput&) = delete;

    // Creates the file with header (whose signature says whether the rest is compressed).
    bool Open(const std::string& path, const unsigned char* header);
    bool Write(std::string_view bytes);
    bool Write(const unsigned char* bytes, std::size_t n) {
        return Write(std::string_view(reinterpret_cast<const char*>(bytes), n));
    }
    // Ends the compressed stream, sets the header's length and closes the file.
    bool Finish();

private:
    bool Deflate(int flush);

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> m_file;
    std::unique_ptr<z_stream_s> m_zlib;
    std::uint64_t m_length = 0; // the uncompressed movie, header included
    bool m_failed = false;
};
