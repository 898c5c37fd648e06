// export-zip, encrypt and decrypt: the ZIP export and privacy encryption on the terminal.
#include "cli/privacy_commands.h"

#include "cli/cli_context.h"
#include "cli/pack_args.h"
#include "cli/password_source.h"
#include "cli/percent_line.h"
#include "cli/terminal_observer.h"
#include "core/export/privacy.h"
#include "core/export/stored_files.h"
#include "core/export/zip_export.h"
#include "core/project/doc.h"
#include "core/resources/string_table.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <ostream>

namespace {

// Adds export-zip's archive file and --ask-password to the shared pack arguments; encrypt and
// decrypt use only the shared part.
struct CVQArchiveArgs : CVQPackArgs {
    std::string file;
    bool askPassword = false;
};

// A project opened by one of these commands: messages on the terminal, no question answered
// Yes, and on closing the encryption its settings ask for.
struct ArchiveProject {
    // Members are built in declaration order: context first, so observer can use its streams. doc
    // is declared after observer, so it is destroyed first while it still points to it.
    explicit ArchiveProject(const CVQCliContext& cliContext)
        : context(cliContext), observer(context.out, context.err, false), doc(context.options) {
        // Any question the core asks during these commands gets No.
        observer.SetAnswer(VQAnswer::No);
        doc.SetObserver(&observer);
    }
    ~ArchiveProject() {
        // A command that has already packed the files, or must leave them as they are, clears this
        // flag so the project is not closed here.
        if (encryptOnClose)
            context.CloseProject(doc);
    }
    ArchiveProject(const ArchiveProject&) = delete;
    ArchiveProject& operator=(const ArchiveProject&) = delete;
    const CVQCliContext& context;
    CVQTerminalObserver observer;
    CVQDoc doc;
    bool encryptOnClose = true;
};

// "Packing: 42%"
std::string PackingText(int percent) {
    return VQFormat(IDS_CLI_PACKING, percent);
}

int ExportZip(const CVQCliContext& context, const CVQArchiveArgs& args) {
    ArchiveProject p(context);
    if (!context.OpenProject(p.doc, context.Absolute(args.project)))
        return kExitError;
    CVQZipExport how = vq::ZipExportOf(p.doc);
    how.archivePath = context.Absolute(args.file);
    how.copyProject = !args.noProjectFiles;
    how.copyDownloaded = !args.noDownloaded;
    // A password is used when a password file is given or --ask-password asks for a prompt;
    // otherwise the archive is written without one.
    if (!args.passwordFile.empty() || args.askPassword) {
        const std::optional<std::string> password = args.NewPassword(context);
        if (!password)
            return kExitError;
        how.password = *password;
    }
    bool ok = false;
    {
        CVQPercentLine line(context.out, PackingText);
        ok = vq::ExportToZip(p.doc, how, &line);
    }
    if (!ok)
        return kExitError;
    context.out << VQFormat(how.password.empty() ? IDS_CLI_ZIP_WRITTEN
                                                 : IDS_CLI_ZIP_WRITTEN_ENCRYPTED,
                            how.archivePath.c_str())
                << std::endl;
    return kExitCompleted;
}

int Encrypt(const CVQCliContext& context, const CVQArchiveArgs& args, bool projectFiles,
            bool downloadedFiles) {
    CVQPasswordSource source(args.passwordFile, std::cin, context.err);
    // Opening an encrypted project calls this for the password. The source caches it, so the user
    // is asked at most once in this command.
    CVQPrivacy privacy([&source] { return source.Get(true); });
    ArchiveProject p(context);
    const std::string path = context.Absolute(args.project);
    if (!context.OpenProject(p.doc, path, &privacy))
        return kExitError;
    // A project that already has a privacy password keeps it; only one without a password asks for
    // a new, confirmed one.
    std::string password = p.doc.Settings()->privacyPassword;
    if (password.empty()) {
        const std::optional<std::string> given = source.Get(true);
        if (!given)
            return kExitError;
        password = *given;
    }
    // The flags say which files closing would encrypt. For example, --only-project-files gives
    // projectFiles true and downloadedFiles false.
    p.doc.EditSettings([&](CVQPrjSettings& s) {
        s.privacyPassword = password;
        s.encryptProjectFiles = projectFiles;
        s.encryptDownloadedFiles = downloadedFiles;
    });
    // Saves first, so the project file holds the new settings before anything is packed.
    if (!p.doc.Save())
        return context.Fail(VQFormat(IDS_CLI_NOT_SAVED, path.c_str()));
    // Packed here, with progress, rather than again on closing.
    p.encryptOnClose = false;
    // In the order of closing: the downloaded files, then the project file with its log.
    bool ok = true;
    if (downloadedFiles) {
        CVQPercentLine line(context.out, PackingText);
        // The privacy code reports the fraction done from 0 to 1; 0.425 becomes 42 percent. The
        // line's answer, always true, is passed back so packing goes on.
        const auto progress = [&line](double done) {
            return line.Continue(static_cast<int>(done * 100));
        };
        ok = privacy.EncryptDownloadedFiles(p.doc, CVQPrivacy::DownloadedArchivePath(path), true,
                                            progress);
    }
    // The encryption call comes first, so the project file is encrypted even when packing the
    // downloaded files failed. ok stays false if either step failed.
    if (projectFiles)
        ok = privacy.EncryptProjectFile(p.doc) && ok;
    if (!ok)
        return context.Fail(VQFormat(IDS_CLI_NOT_ENCRYPTED, path.c_str()));
    context.out << VQFormat(IDS_CLI_ENCRYPTED, path.c_str()) << std::endl;
    return kExitCompleted;
}

// The files the project says were downloaded: those that must be on disk once it is decrypted.
std::vector<std::string> DownloadedFiles(CVQDoc& doc) {
    std::vector<std::string> paths;
    // The lock is held for the whole walk.
    std::lock_guard lock(doc.TreeLock());
    doc.Tree().WalkPreOrder(nullptr, [&](CVQDocNode& node) {
        // Nodes marked downloaded or to-check count as having a file on disk, but only when they
        // have a local path.
        const bool downloaded = node.status == kStatusDownloaded || node.status == kStatusToCheck;
        if (downloaded && !node.LocalPath().empty())
            paths.emplace_back(node.LocalPath());
        return true;
    });
    return paths;
}

int Decrypt(const CVQCliContext& context, const CVQArchiveArgs& args) {
    CVQPasswordSource source(args.passwordFile, std::cin, context.err);
    CVQPrivacy privacy([&source] { return source.Get(); });
    ArchiveProject p(context);
    const std::string path = context.Absolute(args.project);
    if (!context.OpenProject(p.doc, path, &privacy))
        return kExitError;
    std::error_code ec;
    const std::string archive = CVQPrivacy::DownloadedArchivePath(path);
    // If the archive is still on disk while the settings still ask for encrypted downloads,
    // opening did not unpack it completely.
    if (std::filesystem::exists(archive, ec) && p.doc.Settings()->encryptDownloadedFiles) {
        // The message said why. Unopened, the archive is as it was and the project file is
        // packed again on closing; after a partial unpacking what came back stays on disk.
        if (!privacy.LastUnpack().ran)
            return kExitError;
        // After a partial unpacking the restored files must not be packed again on closing; the
        // message names the archive left behind.
        p.encryptOnClose = false;
        return context.Fail(VQFormat(IDS_CLI_DECRYPT_LEFT, path.c_str(), archive.c_str()));
    }
    // Clears both encryption settings, so neither kind of file is encrypted from now on.
    p.doc.EditSettings([](CVQPrjSettings& s) {
        s.encryptProjectFiles = 0;
        s.encryptDownloadedFiles = 0;
    });
    p.doc.SetModified();
    if (!p.doc.Save())
        return context.Fail(VQFormat(IDS_CLI_NOT_SAVED, path.c_str()));
    // Every file the tree lists as downloaded must exist now. Example: 10 listed and 8 on disk
    // gives a message with 2 missing of 10, plus the count the unpacking restored.
    const std::vector<std::string> downloaded = DownloadedFiles(p.doc);
    const auto missing =
        std::count_if(downloaded.begin(), downloaded.end(),
                      [](const std::string& file) { return !vq::IsRegularFile(file); });
    const int restored = privacy.LastUnpack().restored;
    if (missing > 0)
        return context.Fail(VQFormat(IDS_CLI_FILES_MISSING, path.c_str(), static_cast<int>(missing),
                                     static_cast<int>(downloaded.size()), restored));
    context.out << VQFormat(IDS_CLI_DECRYPTED, path.c_str(), restored) << std::endl;
    return kExitCompleted;
}

} // namespace

namespace vq {

void AddPrivacyCommands(CLI::App& app, CVQCliContext& context, int& exitCode) {
    // One argument object serves all three commands; each callback reads the fields its own
    // command's options fill.
    auto args = std::make_shared<CVQArchiveArgs>();
    CLI::App* zip = app.add_subcommand("export-zip", VQText(IDS_CLI_EXPORT_ZIP));
    args->AddProject(*zip);
    zip->add_option("FILE", args->file, VQText(IDS_CLI_ZIP_FILE))->required();
    args->AddPasswordFile(*zip);
    zip->add_flag("--ask-password", args->askPassword, VQText(IDS_CLI_ASK_PASSWORD));
    args->AddFileChoice(*zip);
    zip->callback([&context, &exitCode, args] { exitCode = ExportZip(context, *args); });

    // first holds --only-project-files and second --only-downloaded-files; excludes() allows at
    // most one of them.
    auto only = std::make_shared<std::pair<bool, bool>>();
    CLI::App* encrypt = app.add_subcommand("encrypt", VQText(IDS_CLI_ENCRYPT));
    args->AddProject(*encrypt);
    args->AddPasswordFile(*encrypt);
    CLI::Option* onlyProject =
        encrypt->add_flag("--only-project-files", only->first, VQText(IDS_CLI_ONLY_PROJECT));
    encrypt->add_flag("--only-downloaded-files", only->second, VQText(IDS_CLI_ONLY_DOWNLOADED))
        ->excludes(onlyProject);
    encrypt->callback([&context, &exitCode, args, only] {
        // With neither flag, both kinds are encrypted. --only-project-files turns off the
        // downloaded files, and the other flag does the reverse.
        exitCode = Encrypt(context, *args, !only->second, !only->first);
    });

    CLI::App* decrypt = app.add_subcommand("decrypt", VQText(IDS_CLI_DECRYPT));
    args->AddProject(*decrypt);
    args->AddPasswordFile(*decrypt);
    decrypt->callback([&context, &exitCode, args] { exitCode = Decrypt(context, *args); });
}

} // namespace vq
