// Reading a Flash movie as its tags see it: the 8-byte header, then the uncompressed bytes of
// the rest, inflated on the way for a compressed movie. Movies come from servers: a compressed
// one that claims more than a limit is refused, and inflation stops where the claim ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

struct z_stream_s;

class CVQSwfStream {
public:
    static constexpr std::size_t kHeaderBytes = 8;

    CVQSwfStream();
    ~CVQSwfStream();
    CVQSwfStream(const CVQSwfStream&) = delete;
    CVQSwfStream& operator=(const CVQSwfStream&) = delete;

    // Whether bytes begin with a movie's signature ("FWS", or "CWS" for a compressed movie);
    // compressed tells which.
    static bool IsSignature(const unsigned char* bytes, std::size_t size, bool& compressed);

    // Opens a movie and reads its header. False when the file cannot be read, is no movie, or
    // is compressed and claims more than maxBytes.
    bool Open(const std::string& path, std::uint64_t maxBytes);

    bool Compressed() const { return m_compressed; }
    int Version() const { return m_header[3]; }
    // The header as read ("CWS" stays "CWS").
    const unsigned char* Header() const { return m_header; }
    // The length the header claims for the uncompressed movie, header included.
    std::uint32_t ClaimedLength() const;

    // Up to max bytes of the movie after its header; fewer only at its end. A damaged
    // compressed stream ends the movie where it breaks (see Damaged).
    std::size_t Read(unsigned char* out, std::size_t max);
    // Exactly n bytes, or false at the end of the movie.
    bool ReadExactly(unsigned char* out, std::size_t n) { return Read(out, n) == n; }
    bool Damaged() const { return m_damaged; }

private:
    std::size_t Inflate(unsigned char* out, std::size_t max);

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> m_file;
    std::unique_ptr<z_stream_s> m_zlib;
    std::unique_ptr<unsigned char[]> m_input;
    unsigned char m_header[kHeaderBytes] = {};
    bool m_compressed = false;
    bool m_ended = false;
    bool m_damaged = false;
    std::uint64_t m_left = 0; // bytes a compressed movie may still give
};
