// The export command.
#include "cli/export_command.h"

#include "cli/cli_context.h"
#include "cli/password_source.h"
#include "cli/terminal_observer.h"
#include "desktop/export/app_upload.h"
#include "desktop/export/export_job.h"
#include "desktop/export/zip_export.h"
#include "desktop/project/doc.h"
#include "desktop/resources/string_table.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <map>
#include <memory>

namespace {

struct CVQExportArgs {
    std::string project;
    std::string kind;
    std::string destination;
    int reduce = 1;
    bool resizeImages = false;
    int types = 511;
    bool noProjectFiles = false;
    bool noDownloaded = false;
    std::string passwordFile;
    std::string deviceRoot;
};

const std::map<std::string, int> kKinds = {{"device", kExportToDevice},
                                           {"card", kExportToCard},
                                           {"folder", kExportToFolder},
                                           {"zip", kExportToZip},
                                           {"app", kExportToApp}};

// "Exporting: 42%" redrawn on a terminal; nothing on a pipe.
class CVQExportLine : public CVQExportProgress {
public:
    explicit CVQExportLine(std::ostream& out)
        : m_out(out), m_terminal(CVQTerminalObserver::StdoutIsTerminal()) {}
    ~CVQExportLine() override {
        if (m_terminal && m_shown >= 0)
            m_out << '\r' << "\x1b[K" << std::flush;
    }
    CVQExportLine(const CVQExportLine&) = delete;
    CVQExportLine& operator=(const CVQExportLine&) = delete;

    bool Continue(int percent) override {
        if (m_terminal && percent != m_shown)
            m_out << '\r' << VQText(IDS_EXPORTING) << ' ' << percent << '%' << std::flush;
        m_shown = percent;
        return true;
    }

private:
    std::ostream& m_out;
    const bool m_terminal;
    int m_shown = -1;
};

// The request the arguments make; the destination's meaning depends on the kind.
bool MakeRequest(const CVQCliContext& context, const CVQExportArgs& args, CVQDoc& doc,
                 CVQExportRequest& request) {
    request = vq::ExportRequestOf(doc);
    request.kind = kKinds.at(args.kind);
    request.copyProject = !args.noProjectFiles;
    request.copyDownloaded = !args.noDownloaded;
    request.fileTypeMask = args.types;
    request.reduceFactor = args.reduce;
    request.resizePictures = args.resizeImages;
    if (!args.deviceRoot.empty())
        request.deviceRoot = context.Absolute(args.deviceRoot);
    switch (request.kind) {
    case kExportToDevice: // DEST: the storage card's name, none for the main memory
        request.destination = vq::DevicePath(args.destination);
        break;
    case kExportToCard: // DEST: the card reader's drive letter
        request.destination = vq::CardFolder(args.destination.empty() ? 0 : args.destination[0]);
        if (request.destination.empty())
            return context.Fail(VQText(IDS_DEVICE_NO_READER)), false;
        break;
    case kExportToApp:
        request.appAddress = args.destination;
        break;
    default:
        request.destination = context.Absolute(args.destination);
        if (args.destination.empty())
            return context.Fail(VQText(IDS_DEVICE_CLI_NEED_DEST)), false;
    }
    if (request.kind == kExportToZip && !args.passwordFile.empty()) {
        CVQPasswordSource source(args.passwordFile, std::cin, context.err);
        const std::optional<std::string> password = source.Get(true);
        if (!password)
            return false;
        request.zipPassword = *password;
    }
    return true;
}

int Export(const CVQCliContext& context, const CVQExportArgs& args) {
    CVQTerminalObserver observer(context.out, context.err, false);
    observer.SetAnswer(VQAnswer::Yes); // a failed upload goes on with the next file
    CVQDoc doc(context.options);
    doc.SetObserver(&observer);
    if (!context.OpenProject(doc, context.Absolute(args.project)))
        return kExitError;
    CVQExportRequest request;
    bool ok = MakeRequest(context, args, doc, request);
    if (ok && request.kind == kExportToApp) {
        const VQAppCheck check = CVQAppUpload::Check(doc, request.appAddress);
        if (check != VQAppCheck::kAccepts)
            return context.Fail(VQText(check == VQAppCheck::kUnreachable ? IDS_UPLOAD_CANT_CONNECT
                                                                         : IDS_UPLOAD_OLD_APP));
    }
    if (ok) {
        CVQExportLine line(context.out);
        ok = CVQExportJob::Run(doc, request, &line);
    }
    // The upload's identifier stays with the project.
    if (doc.IsModified())
        doc.Save();
    context.CloseProject(doc);
    if (!ok)
        return kExitError;
    context.Info() << VQFormat(IDS_DEVICE_CLI_EXPORTED, args.project.c_str()) << std::endl;
    return kExitCompleted;
}

} // namespace

namespace vq {

void AddExportCommand(CLI::App& app, CVQCliContext& context, int& exitCode) {
    auto args = std::make_shared<CVQExportArgs>();
    CLI::App* command = app.add_subcommand("export", VQText(IDS_DEVICE_CLI_EXPORT));
    command->add_option("PROJECT", args->project, VQText(IDS_CLI_PROJECT))->required();
    command->add_option("--kind", args->kind, VQText(IDS_DEVICE_CLI_KIND))
        ->required()
        ->check(CLI::IsMember({"device", "card", "folder", "zip", "app"}));
    command->add_option("DEST", args->destination, VQText(IDS_DEVICE_CLI_DEST));
    command->add_option("--reduce", args->reduce, VQText(IDS_DEVICE_CLI_REDUCE))
        ->check(CLI::Range(1, 5));
    command->add_flag("--resize-images", args->resizeImages, VQText(IDS_DEVICE_CLI_RESIZE));
    command->add_option("--types", args->types, VQText(IDS_DEVICE_CLI_TYPES))
        ->check(CLI::Range(1, 511));
    command->add_flag("--no-project-files", args->noProjectFiles, VQText(IDS_CLI_NO_PROJECT_FILES));
    command->add_flag("--no-downloaded-files", args->noDownloaded, VQText(IDS_CLI_NO_DOWNLOADED));
    command->add_option("--password-file", args->passwordFile, VQText(IDS_CLI_PASSWORD_FILE));
    command->add_option("--device-root", args->deviceRoot, VQText(IDS_DEVICE_CLI_ROOT));
    command->callback([&context, &exitCode, args] { exitCode = Export(context, *args); });
}

} // namespace vq
