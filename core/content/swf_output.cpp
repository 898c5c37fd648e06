// The rewritten movie's file.
#include "core/content/swf_output.h"

#include "core/content/swf_stream.h"

#include <zlib.h>

namespace {

constexpr std::size_t kOutputBytes = 16384;

} // namespace

// fclose is the deleter, so a file that was never finished is closed when the object goes away.
CVQSwfOutput::CVQSwfOutput() : m_file(nullptr, &std::fclose) {}

CVQSwfOutput::~CVQSwfOutput() {
    // Frees zlib's state, which exists only for a compressed movie.
    if (m_zlib)
        deflateEnd(m_zlib.get());
}

bool CVQSwfOutput::Open(const std::string& path, const unsigned char* header) {
    m_file.reset(std::fopen(path.c_str(), "wb"));
    if (!m_file || std::fwrite(header, 1, CVQSwfStream::kHeaderBytes, m_file.get()) !=
                       CVQSwfStream::kHeaderBytes)
        return false;
    // m_length counts the movie uncompressed, so the 8 header bytes count too, although they are
    // written raw.
    m_length = CVQSwfStream::kHeaderBytes;
    bool compressed = false;
    // The header itself is never compressed; only the bytes written after it go through deflate.
    CVQSwfStream::IsSignature(header, CVQSwfStream::kHeaderBytes, compressed);
    if (compressed) {
        m_zlib = std::make_unique<z_stream_s>();
        if (deflateInit(m_zlib.get(), Z_DEFAULT_COMPRESSION) != Z_OK) {
            m_zlib.reset();
            return false;
        }
    }
    return true;
}

bool CVQSwfOutput::Deflate(int flush) {
    // Compressed output goes to the file in pieces of kOutputBytes from this stack buffer.
    unsigned char out[kOutputBytes];
    z_stream_s& z = *m_zlib;
    do {
        z.next_out = out;
        z.avail_out = kOutputBytes;
        const int rc = deflate(&z, flush);
        if (rc == Z_STREAM_ERROR)
            return false;
        const std::size_t n = kOutputBytes - z.avail_out;
        if (n > 0 && std::fwrite(out, 1, n, m_file.get()) != n)
            return false;
    } while (z.avail_out == 0); // room left: all input taken (and with Z_FINISH, the end written)
    return true;
}

bool CVQSwfOutput::Write(std::string_view bytes) {
    if (m_failed || !m_file)
        return false;
    m_length += bytes.size();
    if (!m_zlib) {
        m_failed = std::fwrite(bytes.data(), 1, bytes.size(), m_file.get()) != bytes.size();
        return !m_failed;
    }
    // zlib's next_in is not const, so the const is cast away.
    m_zlib->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    m_zlib->avail_in = static_cast<uInt>(bytes.size());
    // Z_NO_FLUSH lets zlib hold input back; Finish flushes it with Z_FINISH.
    m_failed = !Deflate(Z_NO_FLUSH);
    return !m_failed;
}

bool CVQSwfOutput::Finish() {
    // The header's length field has 32 bits, so a longer movie cannot be recorded.
    if (m_failed || !m_file || m_length > 0xFFFFFFFFu)
        return false;
    if (m_zlib) {
        m_zlib->avail_in = 0;
        if (!Deflate(Z_FINISH))
            return false;
    }
    const auto length = static_cast<std::uint32_t>(m_length);
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
        static_cast<unsigned char>(length >> 16), static_cast<unsigned char>(length >> 24)};
    // The length is written little endian at offset 4 of the header, after all data, once it is
    // known.
    if (std::fseek(m_file.get(), 4, SEEK_SET) != 0 || std::fwrite(bytes, 1, 4, m_file.get()) != 4)
        return false;
    // release hands the file to fclose here, so the deleter does not close it again, and a failed
    // close is reported.
    return std::fclose(m_file.release()) == 0;
}
