// One ZIP archive over libzip: created and filled with files, or opened and read entry by
// entry. Entries added with a password are AES-256 encrypted; an empty password means none.
// Every failure of the library becomes a false result at the call, and LastError says which.
#pragma once

#include "platform/zip_file_header.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

struct zip;

enum class VQZipError {
    None,
    Open,          // the archive cannot be opened or created, or it is damaged
    WrongPassword, // an entry needs another password (or one when none was set)
    Read,          // a file or an entry cannot be read, or its size or CRC-32 is wrong
    Write,         // the archive or an extracted file cannot be written (a full disk)
    Unsafe,        // a symbolic link, or a name that leads nowhere below the target folder
    Cancelled,
    NoEntry,
};

class CZipArchive {
public:
    // The modes of Open; the numbers are the system's.
    enum VQOpenMode : int {
        kOpenExisting = 0,
        // Opens an existing archive to add files to it: entries of the same name are replaced,
        // all others kept.
        kOpenUpdate = 1,
        // Creates a new archive, replacing a file of that name when the archive is closed.
        kCreate = 2,
    };

    CZipArchive();
    ~CZipArchive(); // abandons an archive that was not closed
    CZipArchive(const CZipArchive&) = delete;
    CZipArchive& operator=(const CZipArchive&) = delete;

    bool Open(const std::string& path, VQOpenMode mode);
    // Files added afterwards are encrypted with it, entries read afterwards decrypted with it.
    void SetPassword(const std::string& password);
    // Work done while Close writes the archive, 0 to 1; returning false cancels the writing.
    void SetProgress(std::function<bool(double done)> progress);

    // Adds a regular file. With fullPath the entry keeps the file's path below rootDir (its
    // whole path, without the leading "/", when rootDir is empty or does not hold the file);
    // without it only the file name. The file is read when the archive is closed.
    bool AddNewFile(const std::string& filePath, bool fullPath, std::string_view rootDir = {});

    int GetNoEntries() const;
    bool GetFileInfo(CZipFileHeader& header, int index) const;
    // The index of the entry with this name, or -1.
    int FindFile(std::string_view name, bool caseSensitive = false) const;
    // Writes one entry below targetDir: with fullPath its stored path (made harmless: "\" read
    // as "/", no leading "/" or drive, no "." or ".."), otherwise its file name; a non-empty
    // newName (a relative path, made harmless the same way) replaces either. A file is written
    // beside its final name and renamed into place, with the entry's time; an existing file is
    // replaced. Symbolic links, names that are left empty and paths that would pass through a
    // symbolic link below targetDir are refused.
    bool ExtractFile(int index, const std::string& targetDir, bool fullPath,
                     std::string_view newName = {});
    // Reads an entry through, decrypting it and checking its size and CRC-32, and writes
    // nothing: whether the password opens it and the archive holds it whole.
    bool TestFile(int index);
    // Reads one entry into data, decrypted and checked (size and CRC-32), writing nothing to
    // disk: for entries read as they are (a skin file's). An entry larger than limit, by its
    // header or by what it holds, is refused before more than limit bytes are kept.
    bool ReadFile(int index, std::string& data, std::uint64_t limit);

    // After adding: writes the archive beside its name and renames it into place, flushes it to
    // disk and reads every added entry back (sizes and CRC-32 of what was read from the files);
    // false when any of it fails, and then the file at the archive's path is the one that was
    // there before. With abandon, or after reading, only closes.
    bool Close(bool abandon = false);

    bool IsOpen() const { return m_zip != nullptr; }
    VQZipError LastError() const { return m_error; }
    // The library's words for the last failure, for a log line.
    const std::string& LastErrorText() const { return m_errorText; }
    // The system's error number behind the last failure (ENOSPC for a full disk); 0 when the
    // failure was not the system's.
    int LastSystemError() const { return m_systemError; }
    // Whether the last failure was for want of room: a full disk, a quota, a file size limit.
    bool NoRoomLeft() const;

    struct CVQAddedFile; // one file added: its path, entry name, size and CRC-32 as read

private:
    bool Fail(VQZipError error, std::string text);
    bool FailFromLibrary(VQZipError error);
    // A failure of the system's call just made: errno with what it was done to.
    bool FailSystem(VQZipError error, const std::string& what);
    bool Verify();
    bool ReadEntry(std::uint64_t index, const std::function<bool(const char*, std::size_t)>& sink,
                   std::uint64_t& size, std::uint32_t& crc);

    ::zip* m_zip = nullptr;
    std::string m_path;
    std::string m_password;
    bool m_writing = false;
    std::function<bool(double)> m_progress;
    bool m_cancelled = false;
    // By entry name: a file added again under the same name replaces the earlier one.
    std::unordered_map<std::string, std::unique_ptr<CVQAddedFile>> m_added;
    VQZipError m_error = VQZipError::None;
    std::string m_errorText;
    int m_systemError = 0;
};

namespace vq {

// An entry name made harmless: "\" read as "/", a drive ("C:") and leading "/" dropped, empty,
// "." and ".." segments dropped. Empty when nothing is left. changed tells whether anything was
// dropped other than a trailing "/".
std::string SafeEntryPath(std::string_view name, bool* changed = nullptr);

} // namespace vq
