// A movie's bytes, inflated when it is compressed.
#include "core/content/swf_stream.h"

#include <zlib.h>

namespace {

// Compressed bytes read from the file at each refill of zlib's input.
constexpr std::size_t kInputBytes = 16384;

} // namespace

CVQSwfStream::CVQSwfStream() : m_file(nullptr, &std::fclose) {}

// m_zlib is set only after inflateInit succeeded, since Open resets it on failure, so inflateEnd
// runs only on a live stream.
CVQSwfStream::~CVQSwfStream() {
    if (m_zlib)
        inflateEnd(m_zlib.get());
}

bool CVQSwfStream::IsSignature(const unsigned char* bytes, std::size_t size, bool& compressed) {
    if (size < 3 || bytes[1] != 'W' || bytes[2] != 'S')
        return false;
    compressed = bytes[0] == 'C';
    return bytes[0] == 'F' || bytes[0] == 'C';
}

// Header bytes 4 to 7, read as a little-endian 32-bit length.
std::uint32_t CVQSwfStream::ClaimedLength() const {
    return static_cast<std::uint32_t>(m_header[4]) | static_cast<std::uint32_t>(m_header[5]) << 8 |
           static_cast<std::uint32_t>(m_header[6]) << 16 |
           static_cast<std::uint32_t>(m_header[7]) << 24;
}

bool CVQSwfStream::Open(const std::string& path, std::uint64_t maxBytes) {
    m_file.reset(std::fopen(path.c_str(), "rb"));
    if (!m_file || std::fread(m_header, 1, kHeaderBytes, m_file.get()) != kHeaderBytes ||
        !IsSignature(m_header, kHeaderBytes, m_compressed))
        return false;
    // An uncompressed movie is read straight from the file, and its claimed length is not checked.
    if (!m_compressed)
        return true;
    // The claim bounds what inflation may produce: a small file that inflates without end is
    // cut there, and a claim beyond the limit is not believed at all.
    if (ClaimedLength() > maxBytes || ClaimedLength() < kHeaderBytes)
        return false;
    // m_left holds the uncompressed bytes that may still come after the header.
    m_left = ClaimedLength() - kHeaderBytes;
    m_input = std::make_unique<unsigned char[]>(kInputBytes);
    m_zlib = std::make_unique<z_stream_s>();
    if (inflateInit(m_zlib.get()) != Z_OK) {
        m_zlib.reset();
        return false;
    }
    return true;
}

std::size_t CVQSwfStream::Read(unsigned char* out, std::size_t max) {
    if (!m_file || (m_compressed && !m_zlib))
        return 0; // not opened, or refused
    // fread is repeated until max bytes have come or it returns 0, so a short result means the
    // file has ended.
    if (!m_compressed) {
        std::size_t total = 0;
        while (total < max) {
            const std::size_t n = std::fread(out + total, 1, max - total, m_file.get());
            if (n == 0)
                break;
            total += n;
        }
        return total;
    }
    return Inflate(out, max);
}

std::size_t CVQSwfStream::Inflate(unsigned char* out, std::size_t max) {
    z_stream_s& z = *m_zlib;
    // Clamping to m_left keeps inflation within the claim. Once m_left reaches 0, every read gives
    // 0 bytes.
    if (m_left < max)
        max = static_cast<std::size_t>(m_left);
    z.next_out = out;
    z.avail_out = static_cast<uInt>(max);
    while (z.avail_out > 0 && !m_ended) {
        // Input is refilled only when zlib has used all of it. After m_ended is set no more input
        // is read and later calls give 0 bytes.
        if (z.avail_in == 0) {
            const std::size_t n = std::fread(m_input.get(), 1, kInputBytes, m_file.get());
            if (n == 0) {
                m_ended = true; // the file ends before the stream does: what came is kept
                break;
            }
            z.next_in = m_input.get();
            z.avail_in = static_cast<uInt>(n);
        }
        const int rc = inflate(&z, Z_NO_FLUSH);
        if (rc == Z_STREAM_END) {
            m_ended = true;
        } else if (rc != Z_OK) {
            m_ended = true;
            m_damaged = true;
        }
    }
    const std::size_t produced = max - z.avail_out;
    m_left -= produced;
    return produced;
}
