// Options, paths and messages shared by the commands of the terminal front end.
#include "cli/cli_context.h"

#include "cli/password_source.h"
#include "core/export/privacy.h"
#include "core/project/doc.h"
#include "core/project/project_file.h"
#include "core/resources/string_table.h"
#include "core/session/pack_on_close.h"
#include "platform/registry.h"

#include <filesystem>
#include <iostream>
#include <ostream>

namespace fs = std::filesystem;

CVQCliContext::CVQCliContext(std::ostream& outStream, std::ostream& errStream)
    : out(outStream), err(errStream),
      passwords(std::make_shared<CVQPasswordSource>(std::string(), std::cin, errStream)),
      privacy(std::make_shared<CVQPrivacy>([source = passwords] { return source->Get(); })) {}

void CVQCliContext::Load() {
    const CVQRegistry registry;
    options.Load(registry, CVQScreenMetrics{});
    std::error_code ec;
    currentDir = fs::current_path(ec).string();
}

std::string CVQCliContext::Absolute(std::string_view path) const {
    if (path.empty() || path.front() == '/')
        return fs::path(path).lexically_normal().string();
    return (fs::path(currentDir) / path).lexically_normal().string();
}

int CVQCliContext::Fail(const std::string& message) const {
    err << message << '\n';
    return kExitError;
}

bool CVQCliContext::OpenProject(CVQDoc& doc, const std::string& path, CVQPrivacy* with,
                                VQOpenFor why) const {
    std::error_code ec;
    // A missing file would otherwise leave a log file of its name behind.
    if (!fs::is_regular_file(path, ec)) {
        Fail(VQFormat(IDS_CANNOT_OPEN_FILE, path.c_str()));
        return false;
    }
    // Taken before the file is read: an encryption running meanwhile replaces it.
    if (why == VQOpenFor::Change || CVQProjectFile::IsEncrypted(path) ||
        fs::exists(CVQPrivacy::DownloadedArchivePath(path), ec)) {
        std::string refusal;
        if (!doc.LockForDownload(&refusal, path)) {
            Fail(refusal);
            return false;
        }
        CVQProjectFile::RemoveInterruptedSaves(path);
    }
    (with ? *with : *privacy).Install(doc);
    if (doc.Load(path, false))
        return true;
    const std::string backup = CVQDoc::BackupPath(path);
    if (!fs::is_regular_file(backup, ec))
        return false;
    if (!useBackup) {
        Fail(VQFormat(IDS_CLI_BACKUP_OFFER, backup.c_str()));
        return false;
    }
    if (!doc.LoadBackup(path))
        return false;
    err << VQFormat(IDS_CLI_BACKUP_LOADED, backup.c_str(), path.c_str()) << std::endl;
    return true;
}

void CVQCliContext::CloseProject(CVQDoc& doc) const {
    // A project another program holds (a window, a download) stays as it is: packing would take
    // its files away from under it.
    CVQPackOnClose pack(doc);
    if (!pack.Ready()) {
        Fail(pack.Refusal());
        return;
    }
    pack.Pack(*privacy);
}
