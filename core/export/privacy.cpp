// Privacy encryption: packing a closed project's files into password-protected archives and
// unpacking them when it is opened again.
#include "core/export/privacy.h"

#include "core/export/stored_files.h"
#include "core/export/zip_export.h"
#include "core/project/doc.h"
#include "core/project/project_file.h"
#include "core/project/text_format.h"
#include "core/resources/string_table.h"
#include "platform/zip_archive.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <unordered_set>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPartSuffix = ".vqpart";
// Entries named in a message; a full disk fails every one after it.
constexpr std::size_t kEntriesShown = 10;

std::string FileName(const std::string& path) {
    return fs::path(path).filename().string();
}

std::string Folder(const std::string& path) {
    const std::string folder = fs::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

// Removes what a killed run left beside path: our part file and the library's temporary files
// (the part file's name followed by "." and six random characters). Nothing else goes: a copy
// beside the project may hold a server's file of a similar name.
void RemoveLeftovers(const std::string& path) {
    const std::string part = FileName(path) + std::string(kPartSuffix);
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(Folder(path), ec)) {
        const std::string name = entry.path().filename().string();
        if (name == part || (name.size() == part.size() + 7 && name.starts_with(part + ".")))
            fs::remove(entry.path(), ec);
    }
}

// The folder entries of the downloaded files are stored below: the project file's, with "/".
std::string EntryRoot(const std::string& projectPath) {
    return fs::path(projectPath).parent_path().string() + '/';
}

bool Rename(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    return !ec && vq::SyncParentDirectory(to);
}

// Flushes the file system that holds folder, so that files written there are on disk before
// the archive they came from is removed.
void SyncFileSystemOf(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::syncfs(fd);
    ::close(fd);
}

bool FsyncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The wait cursor and the small information window around one step.
class CVQWaitWindow {
public:
    CVQWaitWindow(CVQDoc& doc, int textId, bool show = true) : m_doc(show ? &doc : nullptr) {
        if (m_doc)
            m_doc->BeginWait(VQText(textId));
    }
    ~CVQWaitWindow() {
        if (m_doc)
            m_doc->EndWait();
    }
    CVQWaitWindow(const CVQWaitWindow&) = delete;
    CVQWaitWindow& operator=(const CVQWaitWindow&) = delete;

private:
    CVQDoc* m_doc;
};

void Failed(CVQDoc& doc, int textId, bool wrongPassword = false) {
    std::string text = VQText(textId);
    if (wrongPassword)
        text += '\n' + VQText(IDS_WRONG_PASSWORD);
    doc.Message(text, VQIcon::Stop);
}

// A failed packing names its cause, not only the log that it packs away.
void PackingFailed(CVQDoc& doc, int textId, const CZipArchive& archive,
                   const std::string& archivePath) {
    std::string text = VQText(textId);
    if (archive.LastError() != VQZipError::None)
        text += '\n' + vq::ArchiveFailureText(archive, archivePath);
    doc.Message(text, VQIcon::Stop);
}

// An encrypted project file holds the project file, its log and its backup copy, each encrypted
// and without a folder. An export of a project holds folders, or more files, or is not encrypted.
bool IsProjectArchive(const CZipArchive& archive) {
    const int count = archive.GetNoEntries();
    if (count < 1 || count > 3)
        return false;
    CZipFileHeader header;
    for (int i = 0; i < count; ++i) {
        if (!archive.GetFileInfo(header, i) || header.IsDirectory() || !header.IsEncrypted())
            return false;
        if (header.GetFileName().find_first_of("/\\") != std::string::npos)
            return false;
    }
    return true;
}

void NotProjectArchive(CVQDoc& doc, const CZipArchive& archive, const std::string& path) {
    CZipFileHeader first;
    archive.GetFileInfo(first, 0);
    doc.Message(VQFormat(IDS_NOT_PROJECT_ARCHIVE, path.c_str(), first.GetFileName().c_str()),
                VQIcon::Stop);
}

void LogLine(CVQDoc& doc, const std::string& line) {
    if (!doc.Log().Path().empty())
        doc.Log().Text(line);
}

} // namespace

CVQPrivacy::CVQPrivacy(CVQPasswordHook askPassword) : m_askPassword(std::move(askPassword)) {}

void CVQPrivacy::Install(CVQDoc& doc) {
    doc.SetDecryptHook([this, &doc](const std::string& path, std::string& plainPath) {
        plainPath = path;
        return DecryptProjectFile(doc, path);
    });
    doc.SetOpenedHook([this](CVQDoc& opened) {
        // The password is not kept in the project file; the one that opened it stays with it.
        if (!m_openedWith.empty())
            opened.EditSettings([this](CVQPrjSettings& s) { s.privacyPassword = m_openedWith; });
        if (opened.Settings()->encryptDownloadedFiles)
            DecryptDownloadedFiles(opened);
        m_openedWith.clear();
    });
}

std::string CVQPrivacy::DownloadedArchivePath(const std::string& projectPath) {
    return vq::ReplaceExtension(projectPath, "vqz");
}

bool CVQPrivacy::IsArchiveEncrypted(const CZipArchive& archive) {
    CZipFileHeader header;
    return archive.GetNoEntries() > 0 && archive.GetFileInfo(header, 0) && header.IsEncrypted();
}

// --- Encrypting ----------------------------------------------------------------------------------

bool CVQPrivacy::EncryptOnClose(CVQDoc& doc) {
    const std::shared_ptr<const CVQPrjSettings> held = doc.Settings();
    const CVQPrjSettings& settings = *held;
    if (!settings.encryptProjectFiles && !settings.encryptDownloadedFiles)
        return true;
    // The downloaded files first: what goes wrong there is written to the log, which then goes
    // into the project's archive rather than into a plain log beside it.
    bool ok = true;
    if (settings.encryptDownloadedFiles)
        ok = EncryptDownloadedFiles(doc, DownloadedArchivePath(doc.PathName()), true);
    if (settings.encryptProjectFiles)
        ok = EncryptProjectFile(doc) && ok;
    return ok;
}

// Files are never packed without a password: an empty one would leave them readable to anyone
// while the user takes them for encrypted. The user is asked instead.
bool CVQPrivacy::PasswordForPacking(CVQDoc& doc) {
    if (!doc.Settings()->privacyPassword.empty())
        return true;
    const std::optional<std::string> asked = m_askPassword ? m_askPassword() : std::nullopt;
    if (asked && !asked->empty()) {
        doc.EditSettings([&asked](CVQPrjSettings& s) { s.privacyPassword = *asked; });
        return true;
    }
    doc.Message(VQText(IDS_NOT_ENCRYPTED_NO_PASSWORD), VQIcon::Information);
    return false;
}

bool CVQPrivacy::EncryptProjectFile(CVQDoc& doc) {
    const std::string path = doc.PathName();
    if (path.empty()) {
        Failed(doc, IDS_FAILED_ENCRYPT_PROJECT);
        return false;
    }
    if (CVQProjectFile::IsEncrypted(path))
        return true;
    if (!PasswordForPacking(doc))
        return false;
    const CVQWaitWindow wait(doc, IDS_ENCRYPTING_PROJECT);
    const std::string part = path + std::string(kPartSuffix);
    RemoveLeftovers(path);

    CZipArchive archive;
    bool ok = archive.Open(part, CZipArchive::kCreate);
    archive.SetPassword(doc.Settings()->privacyPassword);
    ok = ok && archive.AddNewFile(path, false);
    // The log and the backup copy go in too, and are removed only when they did.
    std::vector<std::string> packed;
    for (const std::string& beside : {vq::ReplaceExtension(path, "log"), CVQDoc::BackupPath(path)})
        if (ok && vq::IsRegularFile(beside) && archive.AddNewFile(beside, false))
            packed.push_back(beside);
    ok = ok && archive.Close();
    ok = ok && Rename(part, path);
    if (!ok) {
        LogLine(doc,
                VQFormat(IDS_LOG_ARCHIVE_FAILED, path.c_str(), archive.LastErrorText().c_str()));
        archive.Close(true);
        std::error_code ec;
        fs::remove(part, ec);
        PackingFailed(doc, IDS_FAILED_ENCRYPT_PROJECT, archive, path);
        return false;
    }
    std::error_code ec;
    for (const std::string& file : packed)
        fs::remove(file, ec);
    return true;
}

bool CVQPrivacy::EncryptDownloadedFiles(CVQDoc& doc, const std::string& archivePath,
                                        bool deleteFiles, const CVQArchiveProgress& progress) {
    if (archivePath.empty()) {
        Failed(doc, IDS_FAILED_ENCRYPT_DOWNLOADED);
        return false;
    }
    std::vector<std::string> files;
    for (std::string& path : vq::StoredFilePaths(doc)) {
        if (!vq::IsRegularFile(path))
            continue;
        if (!doc.IsInsideSaveDirectory(path)) {
            LogLine(doc, VQFormat(IDS_LOG_NOT_PACKED, path.c_str()));
            continue;
        }
        files.push_back(std::move(path));
    }
    for (std::string& path : vq::ReportFiles(doc))
        if (vq::IsRegularFile(path))
            files.push_back(std::move(path));
    std::error_code ec;
    const bool older = fs::exists(archivePath, ec);
    if (files.empty())
        return true; // nothing on disk to pack; an older archive stays as it is
    if (!PasswordForPacking(doc))
        return false;
    const CVQWaitWindow wait(doc, IDS_ENCRYPTING_DOWNLOADED, !progress);
    const std::string part = archivePath + std::string(kPartSuffix);
    RemoveLeftovers(archivePath);
    const std::string root = EntryRoot(doc.PathName());

    // An older archive that was never unpacked holds files that are not on disk: they are kept,
    // and the files on disk replace their entries.
    CZipArchive archive;
    bool ok =
        older ? fs::copy_file(archivePath, part, ec) && archive.Open(part, CZipArchive::kOpenUpdate)
              : archive.Open(part, CZipArchive::kCreate);
    archive.SetPassword(doc.Settings()->privacyPassword);
    for (std::size_t i = 0; ok && i < files.size(); ++i)
        ok = archive.AddNewFile(files[i], true, root);
    if (progress)
        archive.SetProgress(progress);
    ok = ok && archive.Close();
    ok = ok && Rename(part, archivePath);
    if (!ok) {
        LogLine(doc, VQFormat(IDS_LOG_ARCHIVE_FAILED, archivePath.c_str(),
                              archive.LastErrorText().c_str()));
        archive.Close(true);
        fs::remove(part, ec);
        PackingFailed(doc, IDS_FAILED_ENCRYPT_DOWNLOADED, archive, archivePath);
        return false;
    }
    if (deleteFiles) {
        std::vector<CVQStoredFile> stored;
        stored.reserve(files.size());
        for (std::string& path : files)
            stored.push_back({std::move(path), 0});
        vq::DeleteStoredFiles(stored, true,
                              [&doc](std::string_view path) { return doc.SaveDirectoryOf(path); });
    }
    return true;
}

// --- Decrypting ----------------------------------------------------------------------------------

// The password for an encrypted archive: the project's own first, then the user's answer. A
// cancelled question shows cancelledText (when not 0), a wrong password failedText; false for
// both.
bool CVQPrivacy::Unlock(CVQDoc& doc, CZipArchive& archive, int cancelledText, int failedText) {
    if (!IsArchiveEncrypted(archive))
        return true;
    for (const std::string& known : {m_openedWith, doc.Settings()->privacyPassword}) {
        archive.SetPassword(known);
        if (!known.empty() && archive.TestFile(0)) {
            m_openedWith = known;
            return true;
        }
    }
    const std::optional<std::string> asked = m_askPassword ? m_askPassword() : std::nullopt;
    if (!asked) {
        if (cancelledText != 0)
            doc.Message(VQText(cancelledText), VQIcon::Information);
        return false;
    }
    archive.SetPassword(*asked);
    if (!archive.TestFile(0)) {
        Failed(doc, failedText, true);
        return false;
    }
    m_openedWith = *asked;
    return true;
}

bool CVQPrivacy::DecryptProjectFile(CVQDoc& doc, const std::string& path) {
    m_openedWith.clear();
    const CVQWaitWindow wait(doc, IDS_DECRYPTING_PROJECT);
    CZipArchive archive;
    if (!archive.Open(path, CZipArchive::kOpenExisting) || archive.GetNoEntries() == 0) {
        Failed(doc, IDS_FAILED_DECRYPT_PROJECT);
        return false;
    }
    // Another ZIP archive (an export, a server's file) given as the project is left as it is.
    if (!IsProjectArchive(archive)) {
        NotProjectArchive(doc, archive, path);
        return false;
    }
    if (!Unlock(doc, archive, m_quietCancel ? 0 : IDS_PROJECT_NOT_DECRYPTED,
                IDS_FAILED_DECRYPT_PROJECT))
        return false;

    // Entry 0 is the project file; the log and the backup copy are found by their names.
    const std::string folder = Folder(path);
    struct Target {
        int index;
        std::string path;
        std::string plain;
    };
    std::vector<Target> targets = {{0, path, {}}};
    for (const std::string& beside : {vq::ReplaceExtension(path, "log"), CVQDoc::BackupPath(path)})
        if (const int index = archive.FindFile(FileName(beside), true); index > 0)
            targets.push_back({index, beside, {}});
    bool ok = true;
    for (Target& target : targets) {
        target.plain = FileName(target.path) + ".vqplain";
        const bool extracted = archive.ExtractFile(target.index, folder, false, target.plain) &&
                               FsyncFile(folder + "/" + target.plain);
        // Only the project file itself must come back; the others are ignored when they fail.
        if (!extracted && target.index == 0)
            ok = false;
        if (!extracted)
            target.plain.clear();
    }
    // Whatever else entry 0 holds is not read as the project.
    if (ok && !CVQProjectFile::IsProjectFile(folder + "/" + targets[0].plain)) {
        std::error_code ec;
        for (const Target& target : targets)
            if (!target.plain.empty())
                fs::remove(folder + "/" + target.plain, ec);
        NotProjectArchive(doc, archive, path);
        return false;
    }
    // The project file is put in place last: until then the archive is still whole.
    for (auto it = targets.rbegin(); ok && it != targets.rend(); ++it)
        if (!it->plain.empty())
            ok = Rename(folder + "/" + it->plain, it->path);
    if (!ok) {
        std::error_code ec;
        for (const Target& target : targets)
            if (!target.plain.empty())
                fs::remove(folder + "/" + target.plain, ec);
        if (archive.NoRoomLeft())
            doc.Message(VQText(IDS_FAILED_DECRYPT_PROJECT) + '\n' +
                            VQFormat(IDS_DISK_FULL_AT, folder.c_str()),
                        VQIcon::Stop);
        else
            Failed(doc, IDS_FAILED_DECRYPT_PROJECT,
                   archive.LastError() == VQZipError::WrongPassword);
        return false;
    }
    RemoveLeftovers(path);
    return true;
}

bool CVQPrivacy::DecryptDownloadedFiles(CVQDoc& doc) {
    m_unpack = {};
    const std::string archivePath = DownloadedArchivePath(doc.PathName());
    std::error_code ec;
    if (doc.PathName().empty() || !fs::exists(archivePath, ec))
        return true; // nothing was packed, or it was unpacked before
    const CVQWaitWindow wait(doc, IDS_DECRYPTING_DOWNLOADED);
    CZipArchive archive;
    if (!archive.Open(archivePath, CZipArchive::kOpenExisting)) {
        Failed(doc, IDS_FAILED_DECRYPT_DOWNLOADED);
        return false;
    }
    if (!Unlock(doc, archive, IDS_DOWNLOADED_NOT_DECRYPTED, IDS_FAILED_DECRYPT_DOWNLOADED))
        return false;
    if (!m_openedWith.empty())
        doc.EditSettings([this](CVQPrjSettings& s) { s.privacyPassword = m_openedWith; });
    m_unpack.ran = true;

    // Only the files the project lists come back, and only inside its save directory.
    std::unordered_set<std::string> allowed;
    for (const std::string& path : vq::StoredFilePaths(doc))
        allowed.insert('/' + vq::SafeEntryPath(path));
    const std::string report = doc.ReportPath();
    allowed.insert('/' + vq::SafeEntryPath(report));
    allowed.insert('/' +
                   vq::SafeEntryPath(
                       (fs::path(report).parent_path() / CVQDownloadReport::kLogoName).string()));
    const std::string entryRoot = EntryRoot(doc.PathName());

    std::unordered_set<std::string> roots;
    CZipFileHeader header;
    for (int i = 0; i < archive.GetNoEntries(); ++i) {
        if (!archive.GetFileInfo(header, i) || header.IsDirectory())
            continue;
        ++m_unpack.entries;
        bool changed = false;
        const std::string entry = vq::SafeEntryPath(header.GetFileName(), &changed);
        // Below the project's folder; archives of earlier versions hold whole paths.
        std::string full = '/' + vq::SafeEntryPath(entryRoot + entry);
        if (!allowed.contains(full))
            full = '/' + entry;
        if (changed)
            LogLine(doc,
                    VQFormat(IDS_LOG_ENTRY_RENAMED, header.GetFileName().c_str(), full.c_str()));
        const std::string root = doc.SaveDirectoryOf(full);
        // A refused entry keeps the archive: what it holds is not thrown away unseen.
        if (!allowed.contains(full) || root.empty()) {
            LogLine(doc, VQFormat(IDS_LOG_ENTRY_REFUSED, header.GetFileName().c_str()));
            NotRestored(header.GetFileName(), VQText(IDS_ENTRY_NOT_OF_PROJECT));
            continue;
        }
        if (!archive.ExtractFile(i, root, false, std::string_view(full).substr(root.size()))) {
            LogLine(doc, VQFormat(IDS_LOG_ENTRY_FAILED, header.GetFileName().c_str(),
                                  archive.LastErrorText().c_str()));
            NotRestored(header.GetFileName(), archive.LastErrorText());
            if (archive.NoRoomLeft() && m_unpack.fullDisk.empty())
                m_unpack.fullDisk = root;
            continue;
        }
        ++m_unpack.restored;
        roots.insert(root);
    }
    // Every file is on disk before the archive goes, and before a failure is told.
    for (const std::string& root : roots)
        SyncFileSystemOf(root);
    if (!m_unpack.notRestored.empty()) {
        doc.Message(VQText(IDS_FAILED_DECRYPT_DOWNLOADED) + '\n' + UnpackFailureText(archivePath),
                    VQIcon::Stop);
        return false;
    }
    archive.Close();
    fs::remove(archivePath, ec);
    vq::SyncParentDirectory(archivePath);
    RemoveLeftovers(archivePath);
    return true;
}

void CVQPrivacy::NotRestored(const std::string& entry, const std::string& why) {
    m_unpack.notRestored.push_back(VQFormat(IDS_ENTRY_NOT_RESTORED, entry.c_str(), why.c_str()));
}

// How many came back, the ones that did not with their reasons (the first few; the log has them
// all), and the full disk.
std::string CVQPrivacy::UnpackFailureText(const std::string& archivePath) const {
    std::string text = VQFormat(IDS_ENTRIES_NOT_RESTORED, m_unpack.restored, m_unpack.entries,
                                archivePath.c_str());
    const std::size_t shown = std::min(m_unpack.notRestored.size(), kEntriesShown);
    for (std::size_t i = 0; i < shown; ++i)
        text += '\n' + m_unpack.notRestored[i];
    if (shown < m_unpack.notRestored.size())
        text += '\n' +
                VQFormat(IDS_ENTRIES_MORE, static_cast<int>(m_unpack.notRestored.size() - shown));
    if (!m_unpack.fullDisk.empty())
        text += '\n' + VQFormat(IDS_DISK_FULL_AT, m_unpack.fullDisk.c_str());
    return text;
}

// --- The password checks of the window -----------------------------------------------------------

namespace vq {

int CheckPrivacyPassword(const std::string& password, const std::string& confirmation,
                         const std::string& currentPassword) {
    if (password.empty())
        return IDS_NEED_PASSWORD;
    if (password == currentPassword)
        return 0;
    if (confirmation.empty())
        return IDS_NEED_CONFIRM_PASSWORD;
    return confirmation == password ? 0 : IDS_FAILED_CONFIRM_PASSWORD;
}

int CheckZipPassword(const std::string& password, const std::string& confirmation) {
    return password == confirmation ? 0 : IDS_FAILED_CONFIRM_PASSWORD;
}

bool PasswordIsAscii(const std::string& password) {
    for (const char c : password)
        if (static_cast<unsigned char>(c) > 127)
            return false;
    return true;
}

bool PasswordIsBlank(const std::string& password) {
    return password.find_first_not_of(" \t\r\v\f") == std::string::npos;
}

} // namespace vq
