// Privacy encryption of a closed project: the project file with its log packed into a
// password-protected archive under the project file's own name, the downloaded files packed into
// "<project>.vqz" and removed; both unpacked again when the project is opened.
//
// Nothing is lost on the way: the originals are removed only after their archive was written
// beside its final name, flushed, read back and renamed into place, and an archive is removed
// only after every entry was written back. The downloaded files are stored below the project
// file's folder, so that a moved or renamed folder still unpacks. A kill at any moment leaves
// either the files or a complete archive, and the next opening finishes the work.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CVQDoc;
class CZipArchive;

// What the last unpacking of a project's downloaded files did, for a front end to tell.
struct CVQUnpackResult {
    bool ran = false; // an archive was there and its password known
    int entries = 0;  // the files it holds
    int restored = 0;
    // One line for each file that did not come back: its entry name and why.
    std::vector<std::string> notRestored;
    std::string fullDisk; // the folder whose disk was full, when one was
};

// Asks the user for the privacy password ("Enter Password"); std::nullopt when cancelled.
using CVQPasswordHook = std::function<std::optional<std::string>()>;
// Work done while the downloaded files are packed, 0 to 1; returning false cancels.
using CVQArchiveProgress = std::function<bool(double done)>;

class CVQPrivacy {
public:
    explicit CVQPrivacy(CVQPasswordHook askPassword);

    // Makes doc decrypt an encrypted project file when it is opened, and its downloaded files
    // after it was read. The privacy object must outlive doc's use of it.
    void Install(CVQDoc& doc);
    // A window's user who cancels the project file's password question knows that the project
    // stays shut: no message follows. The terminal's question, answered by no one, tells it.
    void SetQuietCancel(bool quiet) { m_quietCancel = quiet; }

    // When the project closes, after it was saved: packs what its privacy settings ask for.
    bool EncryptOnClose(CVQDoc& doc);
    bool EncryptProjectFile(CVQDoc& doc);
    bool EncryptDownloadedFiles(CVQDoc& doc, const std::string& archivePath, bool deleteFiles,
                                const CVQArchiveProgress& progress = {});

    // Turns the "PK" file at path back into the project file (and its log); the decrypt hook.
    bool DecryptProjectFile(CVQDoc& doc, const std::string& path);
    // Unpacks "<project>.vqz" when the project encrypts its downloaded files; the opened hook.
    bool DecryptDownloadedFiles(CVQDoc& doc);
    const CVQUnpackResult& LastUnpack() const { return m_unpack; }

    // The project file's path with its extension replaced by "vqz".
    static std::string DownloadedArchivePath(const std::string& projectPath);
    // At least one entry, and the first one encrypted.
    static bool IsArchiveEncrypted(const CZipArchive& archive);

private:
    bool Unlock(CVQDoc& doc, CZipArchive& archive, int cancelledText, int failedText);
    bool PasswordForPacking(CVQDoc& doc);
    void NotRestored(const std::string& entry, const std::string& why);
    std::string UnpackFailureText(const std::string& archivePath) const;

    CVQPasswordHook m_askPassword;
    // The password that opened the project file, for its downloaded files and its settings.
    std::string m_openedWith;
    bool m_quietCancel = false;
    CVQUnpackResult m_unpack;
};

namespace vq {

// The checks of the "Privacy" page when the settings are confirmed with a box ticked, and of the
// ZIP export's password page: 0 when accepted, else the text to show with the stop icon.
int CheckPrivacyPassword(const std::string& password, const std::string& confirmation,
                         const std::string& currentPassword);
int CheckZipPassword(const std::string& password, const std::string& confirmation);
// The "Enter Password" dialog refuses characters above code 127.
bool PasswordIsAscii(const std::string& password);
// No one types a password this long: a longer one is some file pasted or read by mistake.
inline constexpr std::size_t kPasswordMax = 1024;
// Nothing or only blanks: no password at all, though a box or a file gave one.
bool PasswordIsBlank(const std::string& password);

} // namespace vq
