// Bounded archive input from memory or a file.
#include "core/project/archive_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

constexpr std::size_t kBufferSize = 1 << 16;

} // namespace

CVQArchiveReader::CVQArchiveReader(int fd, std::uint64_t size) : m_fd(fd), m_size(size) {
    m_buffer.resize(kBufferSize);
}

bool CVQArchiveReader::Bytes(void* out, std::size_t size) {
    // Checking against Remaining before copying means a length read from a damaged file can never
    // read past the declared size. Once a read has failed, every later call fails too.
    if (m_failed || size > Remaining())
        return Fail();
    char* dest = static_cast<char*>(out);
    // For memory input, the bounds test above already guarantees that m_consumed + size lies
    // inside m_memory.
    if (m_fd < 0) {
        std::memcpy(dest, m_memory.data() + m_consumed, size);
        m_consumed += size;
        return true;
    }
    while (size > 0) {
        // Refill may deliver fewer bytes than asked for, so the loop copies what is there and
        // reads again. If the file ends before size bytes arrive, the read fails.
        if (m_pos == m_end && !Refill())
            return Fail();
        const std::size_t n = std::min(size, m_end - m_pos);
        std::memcpy(dest, m_buffer.data() + m_pos, n);
        m_pos += n;
        m_consumed += n;
        dest += n;
        size -= n;
    }
    return true;
}

bool CVQArchiveReader::Skip(std::uint64_t size) {
    char scratch[4096];
    while (size > 0) {
        // Skipping goes through a fixed 4096-byte scratch area, so a huge count allocates nothing.
        // For example, 10000 bytes are read as 4096, 4096 and 1808.
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(size, sizeof scratch));
        if (!Bytes(scratch, n))
            return false;
        size -= n;
    }
    return true;
}

bool CVQArchiveReader::Dword(std::uint32_t& value) {
    unsigned char b[4];
    if (!Bytes(b, 4))
        return false;
    // The value is little-endian: the bytes 01 02 03 04 give 0x04030201.
    value = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
            static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    return true;
}

bool CVQArchiveReader::Int(int& value) {
    std::uint32_t v = 0;
    if (!Dword(v))
        return false;
    value = static_cast<int>(v);
    return true;
}

bool CVQArchiveReader::Double(double& value) {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    if (!Dword(low) || !Dword(high))
        return false;
    // The low DWORD comes first in the file and the high one second. The joined 64 bits are copied
    // as the double's bit pattern.
    const std::uint64_t bits = static_cast<std::uint64_t>(high) << 32 | low;
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

bool CVQArchiveReader::String(std::string& text) {
    std::uint8_t b = 0;
    if (!Byte(b))
        return false;
    std::uint64_t n = b;
    // A first byte below 0xFF is the length. 0xFF is followed by a 16-bit length, and a 16-bit
    // value of 0xFFFF is followed by a 32-bit length. For example, FF 2C 01 gives 300.
    if (b == 0xFF) {
        std::uint8_t lo = 0;
        std::uint8_t hi = 0;
        if (!Byte(lo) || !Byte(hi))
            return false;
        n = static_cast<std::uint64_t>(hi) << 8 | lo;
        if (n == 0xFFFF) {
            std::uint32_t wide = 0;
            if (!Dword(wide))
                return false;
            n = wide;
        }
    }
    return Chars(text, n, std::numeric_limits<std::size_t>::max());
}

bool CVQArchiveReader::Text(std::string& text, std::size_t keep) {
    std::uint32_t n = 0;
    return Dword(n) && Chars(text, n, keep);
}

bool CVQArchiveReader::Chars(std::string& text, std::uint64_t n, std::size_t keep) {
    // The length is tested before resize, so a forged length such as 0xFFFFFFFF never allocates
    // more than the file holds.
    if (n > Remaining())
        return Fail();
    const auto kept = static_cast<std::size_t>(std::min<std::uint64_t>(n, keep));
    text.resize(kept);
    // Characters beyond keep are read and dropped, so the position ends after the whole text.
    return Bytes(text.data(), kept) && Skip(n - kept);
}

bool CVQArchiveReader::Refill() {
    for (;;) {
        const ssize_t n = ::read(m_fd, m_buffer.data(), m_buffer.size());
        // A read interrupted by a signal is retried. An error or end of file makes the refill
        // return false.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        m_pos = 0;
        m_end = static_cast<std::size_t>(n);
        return true;
    }
}

bool CVQArchiveReader::Fail() {
    m_failed = true;
    return false;
}
