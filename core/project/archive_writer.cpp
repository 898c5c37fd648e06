// Buffered archive output with the write error kept for the caller's message.
#include "core/project/archive_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// Bytes reach write() only when this much has gathered or when Flush is called.
constexpr std::size_t kBufferSize = 1 << 16;

} // namespace

CVQArchiveWriter::CVQArchiveWriter(int fd) : m_fd(fd) {
    m_buffer.reserve(kBufferSize);
}

void CVQArchiveWriter::Bytes(const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    // A memory writer appends directly and never buffers or fails.
    if (m_memory) {
        m_memory->append(bytes, size);
        return;
    }
    // After a failed write the rest is dropped: the file is discarded anyway.
    while (size > 0 && m_error == 0) {
        // The buffer is filled up to kBufferSize and flushed when full. For example, 100000 bytes
        // into an empty buffer flush 65536 and keep 34464.
        const std::size_t n = std::min(kBufferSize - m_buffer.size(), size);
        m_buffer.insert(m_buffer.end(), bytes, bytes + n);
        bytes += n;
        size -= n;
        if (m_buffer.size() == kBufferSize)
            Flush();
    }
}

void CVQArchiveWriter::Dword(std::uint32_t value) {
    const unsigned char b[4] = {
        static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
        static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    Bytes(b, 4);
}

void CVQArchiveWriter::Double(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    Dword(static_cast<std::uint32_t>(bits));
    Dword(static_cast<std::uint32_t>(bits >> 32));
}

void CVQArchiveWriter::String(std::string_view text) {
    // Lengths are capped at 0xFFFFFFFE, so a longer text is written cut to that many bytes.
    const std::size_t n = std::min<std::size_t>(text.size(), 0xFFFFFFFEu);
    // For example, 254 bytes give the single byte FE, and 255 bytes give FF FF 00. 65534 bytes
    // give FF FF FF followed by a DWORD, which the reader decodes back the same way.
    if (n < 0xFF) {
        Byte(static_cast<std::uint8_t>(n));
    } else if (n < 0xFFFE) {
        Byte(0xFF);
        Byte(static_cast<std::uint8_t>(n));
        Byte(static_cast<std::uint8_t>(n >> 8));
    } else {
        Byte(0xFF);
        Byte(0xFF);
        Byte(0xFF);
        Dword(static_cast<std::uint32_t>(n));
    }
    Bytes(text.data(), n);
}

void CVQArchiveWriter::Text(std::string_view text) {
    const std::size_t n = std::min<std::size_t>(text.size(), 0xFFFFFFFEu);
    Dword(static_cast<std::uint32_t>(n));
    Bytes(text.data(), n);
}

bool CVQArchiveWriter::Flush() {
    if (m_memory)
        return true;
    // After an error, the buffered bytes are thrown away and no further write is tried.
    if (m_error) {
        m_buffer.clear();
        return false;
    }
    std::size_t done = 0;
    while (done < m_buffer.size()) {
        const ssize_t n = ::write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that returns 0 made no progress and is recorded as ENOSPC.
            m_error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // The buffer is emptied even after a partial write.
    m_buffer.clear();
    return m_error == 0;
}
