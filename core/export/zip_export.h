// Export kind 4: a project packed into one ZIP archive, optionally protected by a password: the
// project file with its log, and every stored file of its contents tree.
#pragma once

#include <string>

class CVQDoc;
class CZipArchive;

struct CVQZipExport {
    std::string archivePath;    // VQ_COPYPRDIRNAME; relative to the current folder when relative
    std::string password;       // VQ_COPYPRZIPPASSWORD; empty: no encryption
    bool copyProject = true;    // VQ_COPYPROJECT: the project file and its log
    bool copyDownloaded = true; // VQ_COPYDOWNLOAD: every stored file of the tree
};

// The progress window of an export job: shown the percentage done, it answers whether to go on.
class CVQExportProgress {
public:
    virtual ~CVQExportProgress() = default;
    virtual bool Continue(int percent) = 0;
    // The failure the job told the user, so that the window can say it once more where it
    // reports the end of the export.
    virtual void Failed(const std::string& text) { (void)text; }
};

namespace vq {

// The ZIP export as the project's export settings describe it.
CVQZipExport ZipExportOf(const CVQDoc& doc);

// Packs the project. Entries keep their paths below the folder that holds the project file and
// every packed file, so that the unpacked copy opens as it is. The archive is written beside its
// name and put in place only when it is complete and read back; a failure leaves whatever was
// there before. Without a progress window the status line shows "Exporting... (N%)" and the
// download's stop request cancels. On failure, with a progress window that was not cancelled,
// "Failed to copy project." is shown.
bool ExportToZip(CVQDoc& doc, const CVQZipExport& how, CVQExportProgress* progress = nullptr);

// Why an archive could not be written: the full disk that holds it, else its path and the
// library's or the system's words.
std::string ArchiveFailureText(const CZipArchive& archive, const std::string& archivePath);

} // namespace vq
