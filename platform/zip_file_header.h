// What an archive tells about one of its entries: name, sizes, checksum, time and kind.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

class CZipFileHeader {
public:
    // The name as the archive stores it, byte for byte (it may hold "..", "\" or a leading "/";
    // extraction makes such names harmless).
    const std::string& GetFileName() const { return m_name; }
    bool IsEncrypted() const { return m_encrypted; }
    bool IsDirectory() const { return m_directory; }
    // A symbolic link: never extracted.
    bool IsSymlink() const { return m_symlink; }

    std::uint64_t m_uncomprSize = 0;
    std::uint64_t m_comprSize = 0;
    std::uint32_t m_crc = 0;
    std::time_t m_modTime = 0;
    std::string m_name;
    bool m_encrypted = false;
    bool m_directory = false;
    bool m_symlink = false;
};
