// The ZIP component over libzip. Files are read through a source of our own, which counts their
// bytes and CRC-32 as the library packs them, so that the archive can be checked against what
// was read; extraction walks the target folder with openat and never follows a symbolic link
// below it.
#include "platform/zip_archive.h"

#include "platform/zip_key_derivation.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <zip.h>
#include <zlib.h>

namespace {

// The chunk that ReadEntry takes from an entry at a time, held on the heap.
constexpr std::size_t kBufferSize = 65536;
// The "UT" extra field: the exact modification time, which the DOS time of an entry rounds.
constexpr zip_uint16_t kExtendedTimeId = 0x5455;

// Owns one file descriptor and closes it on destruction or Reset; copying is deleted so a
// descriptor is closed once, and Release hands it on unclosed.
class CVQFd {
public:
    explicit CVQFd(int fd = -1) : m_fd(fd) {}
    ~CVQFd() { Reset(); }
    CVQFd(const CVQFd&) = delete;
    CVQFd& operator=(const CVQFd&) = delete;
    int Get() const { return m_fd; }
    int Release() { return std::exchange(m_fd, -1); }
    void Reset(int fd = -1) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// The part after the last '/', or the whole text when there is none: "a/b.txt" gives "b.txt".
std::string LastName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The part before the last '/': "/x" gives "/", and a name with no '/' gives ".", so the result
// can be opened.
std::string ParentDir(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Syncs the folder holding path, so that the file's entry in it is flushed as well as its data.
bool SyncDirectoryOf(const std::string& path) {
    const CVQFd dir(::open(ParentDir(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return dir.Get() >= 0 && ::fsync(dir.Get()) == 0;
}

// Reopens path by name and syncs it, which flushes the data the library wrote through its own
// handle.
bool SyncFile(const std::string& path) {
    const CVQFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    return file.Get() >= 0 && ::fsync(file.Get()) == 0;
}

// Loops over short writes and retries an interrupted one; a write of zero bytes counts as failure,
// so the loop cannot spin.
bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// The entry's exact time from its "UT" field, else the library's reading of the DOS time.
std::time_t EntryTime(zip_t* archive, zip_uint64_t index, std::time_t dosTime) {
    zip_uint16_t length = 0;
    const zip_uint8_t* data =
        zip_file_extra_field_get_by_id(archive, index, kExtendedTimeId, 0, &length, ZIP_FL_CENTRAL);
    // The field's first byte holds flags; bit 0 says a modification time follows in bytes 1 to 4,
    // else the DOS time is used.
    if (!data || length < 5 || !(data[0] & 1))
        return dosTime;
    std::uint32_t seconds = 0;
    // Little-endian: bytes 10 20 30 40 (hex) at positions 1 to 4 give 0x40302010 seconds.
    for (int i = 4; i >= 1; --i)
        seconds = (seconds << 8) | data[i];
    return static_cast<std::time_t>(seconds);
}

} // namespace

// One file given to AddNewFile; its address is the state of its source callback, and m_added owns
// it, so it lives until zip_close has read it.
struct CZipArchive::CVQAddedFile {
    std::string path;
    std::string entryName;
    std::uint64_t expectedSize = 0;
    // From lstat when the file was added; the source states this size to the library, and the read
    // check holds the file to it.
    std::time_t modTime = 0;
    // Filled while the library reads the file.
    int fd = -1;
    // Count and CRC-32 of the bytes the library took, which Verify compares with the written
    // archive.
    std::uint64_t bytesRead = 0;
    std::uint32_t crc = 0;
    zip_error_t error{};
};

namespace {

// Stores the library code and errno for ZIP_SOURCE_ERROR to report, and returns -1, which the
// library takes as failure of the command.
zip_int64_t SourceError(CZipArchive::CVQAddedFile& file, int zipError, int systemError) {
    zip_error_set(&file.error, zipError, systemError);
    return -1;
}

// The library's source callback for one added file.
zip_int64_t ReadAddedFile(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto& file = *static_cast<CZipArchive::CVQAddedFile*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        // O_NOFOLLOW refuses a symbolic link put in place of the file after AddNewFile checked it.
        file.fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (file.fd < 0)
            return SourceError(file, ZIP_ER_OPEN, errno);
        file.bytesRead = 0;
        // Each open starts a new count and CRC, so a second pass over the file does not add to the
        // first.
        file.crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
        return 0;
    case ZIP_SOURCE_READ: {
        ssize_t got;
        do
            got = ::read(file.fd, data, length);
        while (got < 0 && errno == EINTR);
        if (got < 0)
            return SourceError(file, ZIP_ER_READ, errno);
        file.crc = static_cast<std::uint32_t>(
            crc32(file.crc, static_cast<const Bytef*>(data), static_cast<uInt>(got)));
        // Expected 100 bytes: a file grown to 150 fails once the count passes 100; one shrunk to
        // 80 fails at the end-of-file read with 80 counted.
        file.bytesRead += static_cast<std::uint64_t>(got);
        // A file that grew or shrank since it was added is not the file the caller listed.
        if (file.bytesRead > file.expectedSize || (got == 0 && file.bytesRead != file.expectedSize))
            return SourceError(file, ZIP_ER_INCONS, 0);
        return got;
    }
    case ZIP_SOURCE_CLOSE:
        if (file.fd >= 0)
            ::close(file.fd);
        file.fd = -1;
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        // Only size and modification time are stated, both as lstat found them when the file was
        // added.
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        st->size = file.expectedSize;
        st->mtime = file.modTime;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&file.error, data, length);
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        // Tells the library which commands this callback answers; the list ends with -1, and any
        // other command is refused below.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              -1);
    default:
        return SourceError(file, ZIP_ER_OPNOTSUPP, 0);
    }
}

// Maps a library code to this component's kinds: password codes to WrongPassword, cancelling to
// Cancelled, CRC, read and inconsistency codes (the source's size check among them) to Read,
// others to otherwise.
VQZipError ErrorKind(int zipError, VQZipError otherwise) {
    switch (zipError) {
    case ZIP_ER_WRONGPASSWD:
    case ZIP_ER_NOPASSWD:
        return VQZipError::WrongPassword;
    case ZIP_ER_CANCELLED:
        return VQZipError::Cancelled;
    case ZIP_ER_CRC:
    case ZIP_ER_READ:
    case ZIP_ER_INCONS:
        return VQZipError::Read;
    default:
        return otherwise;
    }
}

} // namespace

// --- Opening and closing -------------------------------------------------------------------------

CZipArchive::CZipArchive() = default;

// Pending changes are abandoned: an archive still open for writing is discarded, not written.
CZipArchive::~CZipArchive() {
    Close(true);
}

// Always returns false, so callers can return it or end a "||" chain with it; it clears the system
// error code.
bool CZipArchive::Fail(VQZipError error, std::string text) {
    m_error = error;
    m_errorText = std::move(text);
    m_systemError = 0;
    return false;
}

bool CZipArchive::FailSystem(VQZipError error, const std::string& what) {
    // errno is taken before the message is built, and stored after Fail, which resets it.
    const int code = errno;
    Fail(error,
         what.empty() ? std::string(std::strerror(code)) : what + ": " + std::strerror(code));
    m_systemError = code;
    return false;
}

bool CZipArchive::NoRoomLeft() const {
    // Disk full, quota reached or file size limit reached: lets a caller tell lack of room from
    // other write failures.
    return m_systemError == ENOSPC || m_systemError == EDQUOT || m_systemError == EFBIG;
}

bool CZipArchive::FailFromLibrary(VQZipError error) {
    zip_error_t* e = zip_get_error(m_zip);
    Fail(ErrorKind(zip_error_code_zip(e), error), zip_error_strerror(e));
    // A system error number is kept only when the library's error is of the system kind.
    if (zip_error_system_type(e) == ZIP_ET_SYS)
        m_systemError = zip_error_code_system(e);
    return false;
}

bool CZipArchive::Open(const std::string& path, VQOpenMode mode) {
    // Any archive already open is dropped with its pending changes.
    Close(true);
    m_error = VQZipError::None;
    m_errorText.clear();
    m_cancelled = false;
    // kOpenExisting opens read-only and kOpenUpdate for writing, both with a consistency check;
    // kCreate makes or truncates the file without it.
    int flags = ZIP_RDONLY | ZIP_CHECKCONS;
    if (mode == kCreate)
        flags = ZIP_CREATE | ZIP_TRUNCATE;
    else if (mode == kOpenUpdate)
        flags = ZIP_CHECKCONS;
    int code = 0;
    m_zip = zip_open(path.c_str(), flags, &code);
    if (!m_zip) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        Fail(VQZipError::Open, zip_error_strerror(&e));
        zip_error_fini(&e);
        return false;
    }
    m_path = path;
    m_writing = mode != kOpenExisting;
    // A password set before Open reaches the new archive here, as SetPassword passes it on only
    // while one is open.
    SetPassword(m_password);
    return true;
}

void CZipArchive::SetPassword(const std::string& password) {
    m_password = password;
    // An empty password clears the library's default instead of setting an empty one.
    if (m_zip)
        zip_set_default_password(m_zip, password.empty() ? nullptr : password.c_str());
}

void CZipArchive::SetProgress(std::function<bool(double done)> progress) {
    m_progress = std::move(progress);
}

bool CZipArchive::Close(bool abandon) {
    // Abandoning returns false on every path; a plain close of nothing succeeds.
    if (!m_zip) {
        m_added.clear();
        return !abandon;
    }
    // Read-only and abandoned archives are discarded unwritten, and their added files forgotten.
    if (abandon || !m_writing) {
        zip_discard(m_zip);
        m_zip = nullptr;
        m_added.clear();
        return !abandon;
    }
    if (m_progress) {
        zip_register_progress_callback_with_state(
            m_zip, 0.001,
            [](zip_t*, double done, void* self) {
                auto* archive = static_cast<CZipArchive*>(self);
                // Once the callback has asked to stop, m_cancelled stays set; the cancel callback
                // below reports it and the library ends the write as cancelled.
                archive->m_cancelled = archive->m_cancelled || !archive->m_progress(done);
            },
            nullptr, this);
        zip_register_cancel_callback_with_state(
            m_zip,
            [](zip_t*, void* self) { return static_cast<CZipArchive*>(self)->m_cancelled ? 1 : 0; },
            nullptr, this);
    }
    // Each new entry's keys, derived while writing, serve again for reading it back.
    const CVQZipKeyMemory keys;
    // The library reads the added files only now, through ReadAddedFile, which is why m_added is
    // cleared after this and not before.
    bool ok = zip_close(m_zip) == 0;
    if (!ok) {
        FailFromLibrary(VQZipError::Write);
        // A failed close leaves the handle open, so it is discarded to release it.
        zip_discard(m_zip);
    }
    m_zip = nullptr;
    // Only when files were added: the file is synced, then its folder, then the archive is read
    // back.
    if (ok && !m_added.empty())
        ok = (SyncFile(m_path) && SyncDirectoryOf(m_path)) || FailSystem(VQZipError::Write, {});
    if (ok && !m_added.empty())
        ok = Verify();
    m_added.clear();
    return ok;
}

// --- Writing -------------------------------------------------------------------------------------

bool CZipArchive::AddNewFile(const std::string& filePath, bool fullPath, std::string_view rootDir) {
    if (!m_zip || !m_writing)
        return Fail(VQZipError::Open, "the archive is not open for adding");
    struct stat st {};
    // lstat, not stat, so a symbolic link is refused instead of the file it points to.
    if (::lstat(filePath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return Fail(VQZipError::Read, filePath + ": not a regular file");

    std::string name = LastName(filePath);
    if (fullPath) {
        std::string_view below = filePath;
        std::string root(rootDir);
        // The trailing '/' makes root "/home/u" strip "/home/u/docs/a.txt" to "docs/a.txt" but
        // leave "/home/user2/a.txt" whole.
        if (!root.empty() && root.back() != '/')
            root += '/';
        if (!root.empty() && below.starts_with(root))
            below.remove_prefix(root.size());
        // A path not below root is kept whole and cleaned: "/home/u/a.txt" becomes "home/u/a.txt".
        name = vq::SafeEntryPath(below);
    }
    if (name.empty())
        return Fail(VQZipError::Unsafe, filePath + ": no name for the entry");

    auto file = std::make_unique<CVQAddedFile>();
    file->path = filePath;
    file->entryName = name;
    file->expectedSize = static_cast<std::uint64_t>(st.st_size);
    file->modTime = st.st_mtime;
    zip_error_init(&file->error);
    zip_source_t* source = zip_source_function(m_zip, ReadAddedFile, file.get());
    if (!source)
        return FailFromLibrary(VQZipError::Write);
    const zip_int64_t index = zip_file_add(m_zip, name.c_str(), source, ZIP_FL_OVERWRITE);
    if (index < 0) {
        // A source the library did not take is still this code's to free.
        zip_source_free(source);
        return FailFromLibrary(VQZipError::Write);
    }
    const auto at = static_cast<zip_uint64_t>(index);
    const auto seconds = static_cast<std::uint32_t>(st.st_mtime);
    // A "UT" field: flag byte 1 (modification time present), then the seconds little-endian, as
    // EntryTime reads them back.
    const zip_uint8_t time[5] = {
        1, static_cast<zip_uint8_t>(seconds), static_cast<zip_uint8_t>(seconds >> 8),
        static_cast<zip_uint8_t>(seconds >> 16), static_cast<zip_uint8_t>(seconds >> 24)};
    // Set in both headers; the high 16 bits of the Unix attributes hold the mode, here a regular
    // file with 0644; with a password the entry is encrypted with AES-256.
    const bool ok =
        zip_file_extra_field_set(m_zip, at, kExtendedTimeId, ZIP_EXTRA_FIELD_NEW, time, sizeof time,
                                 ZIP_FL_CENTRAL | ZIP_FL_LOCAL) >= 0 &&
        zip_file_set_external_attributes(m_zip, at, 0, ZIP_OPSYS_UNIX,
                                         static_cast<zip_uint32_t>(S_IFREG | 0644) << 16) == 0 &&
        (m_password.empty() ||
         zip_file_set_encryption(m_zip, at, ZIP_EM_AES_256, m_password.c_str()) == 0);
    if (!ok) {
        // An entry left half set up is taken out of the pending changes.
        zip_delete(m_zip, at);
        return FailFromLibrary(VQZipError::Write);
    }
    // Keyed by entry name, so two files added under one name leave the record of the last.
    m_added[name] = std::move(file);
    return true;
}

// Every added entry read back from the written archive: its size and CRC-32 must be those of
// the bytes that were read from its file.
bool CZipArchive::Verify() {
    // A second, read-only object on the written file, so the check reads what reached the disk.
    CZipArchive check;
    check.SetPassword(m_password);
    if (!check.Open(m_path, kOpenExisting))
        return Fail(VQZipError::Read, check.m_errorText);
    for (const auto& [name, file] : m_added) {
        const zip_int64_t index =
            zip_name_locate(check.m_zip, file->entryName.c_str(), ZIP_FL_ENC_RAW);
        std::uint64_t size = 0;
        std::uint32_t crc = 0;
        // Read with no sink, only to count and hash, and compared with what the source callback
        // counted while the archive was written.
        if (index < 0 || !check.ReadEntry(static_cast<std::uint64_t>(index), nullptr, size, crc) ||
            size != file->bytesRead || crc != file->crc)
            return Fail(VQZipError::Read, file->entryName + ": the archive does not hold it whole");
    }
    return true;
}

// --- Reading -------------------------------------------------------------------------------------

int CZipArchive::GetNoEntries() const {
    if (!m_zip)
        return 0;
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    // A negative count, or one past int range, gives 0.
    return count < 0 || count > INT32_MAX ? 0 : static_cast<int>(count);
}

bool CZipArchive::GetFileInfo(CZipFileHeader& header, int index) const {
    zip_stat_t st;
    if (!m_zip || index < 0 ||
        zip_stat_index(m_zip, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_RAW, &st) != 0)
        return false;
    // Reset so that fields the library does not state stay at their defaults.
    header = CZipFileHeader();
    const auto at = static_cast<zip_uint64_t>(index);
    // Each field is taken only when its valid bit is set, else 0 or empty; a CRC of 0 is later
    // read as nothing to check.
    header.m_name = (st.valid & ZIP_STAT_NAME) && st.name ? st.name : "";
    header.m_uncomprSize = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    header.m_comprSize = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
    header.m_crc = (st.valid & ZIP_STAT_CRC) ? st.crc : 0;
    header.m_modTime = EntryTime(m_zip, at, (st.valid & ZIP_STAT_MTIME) ? st.mtime : 0);
    header.m_encrypted =
        (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
    header.m_directory = !header.m_name.empty() && header.m_name.back() == '/';
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    // Only entries marked as made on Unix carry a file type in the high 16 bits of the attributes;
    // others never count as links.
    if (zip_file_get_external_attributes(m_zip, at, 0, &system, &attributes) == 0 &&
        system == ZIP_OPSYS_UNIX)
        header.m_symlink = ((attributes >> 16) & S_IFMT) == S_IFLNK;
    return true;
}

int CZipArchive::FindFile(std::string_view name, bool caseSensitive) const {
    if (!m_zip)
        return -1;
    const std::string text(name);
    // Names compare as stored bytes; ZIP_FL_NOCASE makes the lookup ignore case.
    const zip_flags_t flags = ZIP_FL_ENC_RAW | (caseSensitive ? 0 : ZIP_FL_NOCASE);
    const zip_int64_t index = zip_name_locate(m_zip, text.c_str(), flags);
    return index < 0 || index > INT32_MAX ? -1 : static_cast<int>(index);
}

bool CZipArchive::ReadEntry(std::uint64_t index,
                            const std::function<bool(const char*, std::size_t)>& sink,
                            std::uint64_t& size, std::uint32_t& crc) {
    zip_file_t* entry = zip_fopen_index(m_zip, index, 0);
    if (!entry)
        return FailFromLibrary(VQZipError::Read);
    std::unique_ptr<char[]> buffer(new char[kBufferSize]);
    size = 0;
    // The CRC-32 and byte count of the bytes the library hands out, so callers can check entries
    // themselves.
    crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
    bool ok = true;
    for (;;) {
        const zip_int64_t got = zip_fread(entry, buffer.get(), kBufferSize);
        if (got < 0) {
            zip_error_t* e = zip_file_get_error(entry);
            // The library's error kind is kept, so a wrong AES password comes back as
            // WrongPassword.
            ok = Fail(ErrorKind(zip_error_code_zip(e), VQZipError::Read), zip_error_strerror(e));
            break;
        }
        if (got == 0)
            break;
        const auto n = static_cast<std::size_t>(got);
        crc = static_cast<std::uint32_t>(
            crc32(crc, reinterpret_cast<const Bytef*>(buffer.get()), static_cast<uInt>(n)));
        size += n;
        // A sink that refuses a chunk stops the read, reported as a write failure with the errno
        // it left.
        if (sink && !sink(buffer.get(), n)) {
            ok = FailSystem(VQZipError::Write, {});
            break;
        }
    }
    zip_fclose(entry);
    return ok;
}

// --- Extracting ----------------------------------------------------------------------------------

namespace {

// Opens (creating them as needed) the folders of relative below root, never through a symbolic
// link; the descriptor of the last folder, or -1.
int OpenFolders(const std::string& root, std::string_view relative) {
    // Errors are ignored here: a root that still does not exist makes the open below fail.
    std::error_code ec;
    std::filesystem::create_directories(root, ec);
    CVQFd dir(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::size_t start = 0;
    // Only parts followed by '/' are made and opened: "a/b/c.txt" yields folder b and leaves c.txt
    // to the caller.
    while (dir.Get() >= 0) {
        const std::size_t slash = relative.find('/', start);
        if (slash == std::string_view::npos)
            break;
        const std::string name(relative.substr(start, slash - start));
        // An existing entry is accepted; if it is a link or not a folder, the openat fails, dir
        // becomes -1 and the loop ends.
        if (::mkdirat(dir.Get(), name.c_str(), 0777) != 0 && errno != EEXIST)
            return -1;
        dir.Reset(
            ::openat(dir.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        start = slash + 1;
    }
    // The last folder's descriptor passes to the caller.
    return dir.Release();
}

} // namespace

bool CZipArchive::ExtractFile(int index, const std::string& targetDir, bool fullPath,
                              std::string_view newName) {
    CZipFileHeader header;
    if (!GetFileInfo(header, index))
        return Fail(VQZipError::NoEntry, "no entry " + std::to_string(index));
    if (header.IsSymlink())
        return Fail(VQZipError::Unsafe, header.m_name + ": a symbolic link");
    // newName wins; fullPath keeps the cleaned entry path; otherwise the last part of the cleaned
    // path: "..\x\y.txt" gives "x/y.txt", then "y.txt".
    std::string relative;
    if (!newName.empty())
        relative = vq::SafeEntryPath(newName);
    else if (fullPath)
        relative = vq::SafeEntryPath(header.m_name);
    else
        relative = vq::SafeEntryPath(LastName(vq::SafeEntryPath(header.m_name)));
    // A name of only ".", ".." or slashes cleans to nothing and is refused.
    if (relative.empty())
        return Fail(VQZipError::Unsafe, header.m_name + ": no name below the target folder");

    if (header.IsDirectory()) {
        // The trailing '/' makes OpenFolders create the last part as a folder too.
        const CVQFd dir(OpenFolders(targetDir, relative + "/"));
        return dir.Get() >= 0 || FailSystem(VQZipError::Write, relative);
    }
    const CVQFd dir(OpenFolders(targetDir, relative));
    if (dir.Get() < 0)
        return FailSystem(VQZipError::Write, relative);
    const std::string name = LastName(relative);
    // Data goes to a hidden part file beside the target and is renamed over it only when complete,
    // so the final name never holds a partial file.
    const std::string partName = "." + name + ".vqpart";
    ::unlinkat(dir.Get(), partName.c_str(), 0);
    // O_EXCL with O_NOFOLLOW makes this a new regular file even if a link appeared under the name
    // after the unlink above.
    const CVQFd out(::openat(dir.Get(), partName.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (out.Get() < 0)
        return FailSystem(VQZipError::Write, relative);

    std::uint64_t size = 0;
    std::uint32_t crc = 0;
    bool ok = ReadEntry(
        static_cast<std::uint64_t>(index),
        [&](const char* data, std::size_t n) { return WriteAll(out.Get(), data, n); }, size, crc);
    // The library checks the CRC-32 of plain entries; AES entries are checked here as well.
    if (ok && (size != header.m_uncomprSize || (header.m_crc != 0 && crc != header.m_crc)))
        ok = Fail(VQZipError::Read, relative + ": wrong size or CRC-32");
    if (ok) {
        // The access time is left as it is and the modification time set to the entry's; a failure
        // here is not reported.
        const struct timespec times[2] = {{0, UTIME_OMIT}, {header.m_modTime, 0}};
        ::futimens(out.Get(), times);
        ok = ::renameat(dir.Get(), partName.c_str(), dir.Get(), name.c_str()) == 0 ||
             FailSystem(VQZipError::Write, relative);
    }
    // Any failure after creation removes the part file.
    if (!ok)
        ::unlinkat(dir.Get(), partName.c_str(), 0);
    return ok;
}

// Reads the entry into nothing and checks size and CRC-32; a stated CRC of 0 skips the CRC
// comparison.
bool CZipArchive::TestFile(int index) {
    CZipFileHeader header;
    if (!GetFileInfo(header, index))
        return Fail(VQZipError::NoEntry, "no entry " + std::to_string(index));
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
    if (!ReadEntry(static_cast<std::uint64_t>(index), nullptr, size, crc))
        return false;
    return (size == header.m_uncomprSize && (header.m_crc == 0 || crc == header.m_crc)) ||
           Fail(VQZipError::Read, header.m_name + ": wrong size or CRC-32");
}

// The stated size is checked against limit before reading, and the running length while reading,
// in case the data is longer than stated.
bool CZipArchive::ReadFile(int index, std::string& data, std::uint64_t limit) {
    data.clear();
    CZipFileHeader header;
    if (!GetFileInfo(header, index))
        return Fail(VQZipError::NoEntry, "no entry " + std::to_string(index));
    if (header.IsSymlink() || header.IsDirectory())
        return Fail(VQZipError::Unsafe, header.m_name + ": not a file");
    if (header.m_uncomprSize > limit)
        return Fail(VQZipError::Read, header.m_name + ": larger than allowed");
    data.reserve(static_cast<std::size_t>(header.m_uncomprSize));
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
    const bool ok = ReadEntry(
        static_cast<std::uint64_t>(index),
        [&](const char* bytes, std::size_t n) {
            if (data.size() + n > limit)
                return false;
            data.append(bytes, n);
            return true;
        },
        size, crc);
    if (ok && size == header.m_uncomprSize && (header.m_crc == 0 || crc == header.m_crc))
        return true;
    // On failure data is left empty, never partly filled.
    data.clear();
    return ok ? Fail(VQZipError::Read, header.m_name + ": wrong size or CRC-32") : false;
}

namespace vq {

// Turns an entry name into a relative path that stays below a folder; changed tells whether a
// drive, a leading '/', "." or ".." was dropped.
std::string SafeEntryPath(std::string_view name, bool* changed) {
    std::string text(name);
    for (char& c : text)
        if (c == '\\')
            c = '/';
    bool dropped = false;
    // A drive prefix "C:" alone or before '/' is dropped: "C:\dir\..\f.txt" becomes
    // "/dir/../f.txt", then "dir/f.txt" with changed set.
    if (text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0])) &&
        (text.size() == 2 || text[2] == '/')) {
        text.erase(0, 2);
        dropped = true;
    }
    std::string out;
    std::size_t start = 0;
    // "<=" lets the part after the final '/' be handled; start then passes the end and the loop
    // stops.
    while (start <= text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string::npos)
            end = text.size();
        // Empty inner or trailing parts are dropped without setting changed; "." and ".." are
        // dropped, not resolved, so "a/../b" gives "a/b".
        const std::string_view part(text.data() + start, end - start);
        if (part.empty())
            dropped = dropped || (start == 0 && end < text.size()); // a leading "/"
        else if (part == "." || part == "..")
            dropped = true;
        else
            out.append(out.empty() ? "" : "/").append(part);
        start = end + 1;
    }
    if (changed)
        *changed = dropped;
    return out;
}

} // namespace vq
