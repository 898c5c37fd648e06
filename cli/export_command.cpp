// The export command.
#include "cli/export_command.h"

#include "cli/cli_context.h"
#include "cli/pack_args.h"
#include "cli/percent_line.h"
#include "cli/terminal_observer.h"
#include "core/export/app_upload.h"
#include "core/export/export_job.h"
#include "core/export/zip_export.h"
#include "core/project/doc.h"
#include "core/resources/string_table.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <map>
#include <memory>

namespace {

// The export command's options, added to the shared pack arguments. The defaults apply when an
// option is not given: reduce 1 and types 511, the widest value the --types check allows.
struct CVQExportArgs : CVQPackArgs {
    std::string kind;
    std::string destination;
    int reduce = 1;
    bool resizeImages = false;
    int types = 511;
    std::string deviceRoot;
};

// Maps the --kind words to the export kinds they select. The option's IsMember check accepts
// exactly these keys, so at() in MakeRequest finds every parsed value.
const std::map<std::string, int> kKinds = {{"device", kExportToDevice},
                                           {"card", kExportToCard},
                                           {"folder", kExportToFolder},
                                           {"zip", kExportToZip},
                                           {"app", kExportToApp}};

// The request the arguments make; the destination's meaning depends on the kind.
bool MakeRequest(const CVQCliContext& context, const CVQExportArgs& args, CVQDoc& doc,
                 CVQExportRequest& request) {
    // Starts from the request vq::ExportRequestOf makes for the opened project. The lines below
    // overwrite only the fields the options control.
    request = vq::ExportRequestOf(doc);
    request.kind = kKinds.at(args.kind);
    request.copyProject = !args.noProjectFiles;
    request.copyDownloaded = !args.noDownloaded;
    request.fileTypeMask = args.types;
    request.reduceFactor = args.reduce;
    request.resizePictures = args.resizeImages;
    // Without --device-root the request keeps the device root it started with.
    if (!args.deviceRoot.empty())
        request.deviceRoot = context.Absolute(args.deviceRoot);
    switch (request.kind) {
    case kExportToDevice: // DEST: the storage card's name, none for the main memory
        request.destination = vq::DevicePath(args.destination);
        break;
    case kExportToCard: // DEST: the card reader's drive letter
        // Only the first character of DEST is passed, and an empty DEST passes character 0. For
        // example, "E:" and "E" give the same letter.
        request.destination = vq::CardFolder(args.destination.empty() ? 0 : args.destination[0]);
        // An empty folder means the letter found no card reader; the message says so and the
        // export does not run.
        if (request.destination.empty())
            return context.Fail(VQText(IDS_DEVICE_NO_READER)), false;
        break;
    case kExportToApp:
        request.appAddress = args.destination;
        break;
    default:
        // Folder and ZIP exports: the path is made absolute before the test, so the test looks at
        // the raw argument, not the made path.
        request.destination = context.Absolute(args.destination);
        if (args.destination.empty())
            return context.Fail(VQText(IDS_DEVICE_CLI_NEED_DEST)), false;
    }
    // Only a ZIP export takes a password, and only when --password-file was given. NewPassword
    // confirms it when it has to prompt.
    if (request.kind == kExportToZip && !args.passwordFile.empty()) {
        const std::optional<std::string> password = args.NewPassword(context);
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
    // An app export first checks the app at the address. An unreachable or too old app ends with
    // its own message before the job runs.
    if (ok && request.kind == kExportToApp) {
        const VQAppCheck check = CVQAppUpload::Check(doc, request.appAddress);
        if (check != VQAppCheck::kAccepts)
            return context.Fail(VQText(check == VQAppCheck::kUnreachable ? IDS_UPLOAD_CANT_CONNECT
                                                                         : IDS_UPLOAD_OLD_APP));
    }
    if (ok) {
        // Prints the text for IDS_EXPORTING, a blank and the percentage, e.g. "42%". The line is
        // destroyed at the end of this block, which wipes it before the result message.
        CVQPercentLine line(context.out, [](int percent) {
            return VQText(IDS_EXPORTING) + ' ' + std::to_string(percent) + '%';
        });
        ok = CVQExportJob::Run(doc, request, &line);
    }
    // The upload's identifier stays with the project.
    if (doc.IsModified())
        doc.Save();
    // Reached whether the export worked or not, after any save.
    context.CloseProject(doc);
    if (!ok)
        return kExitError;
    // The success message names the project as typed on the command line, not its absolute path.
    context.Info() << VQFormat(IDS_DEVICE_CLI_EXPORTED, args.project.c_str()) << std::endl;
    return kExitCompleted;
}

} // namespace

namespace vq {

// Registers export on the parser. args is shared with the callback so the parsed values outlive
// this function. context and exitCode are held by reference, so they must outlive app.parse.
void AddExportCommand(CLI::App& app, CVQCliContext& context, int& exitCode) {
    auto args = std::make_shared<CVQExportArgs>();
    CLI::App* command = app.add_subcommand("export", VQText(IDS_DEVICE_CLI_EXPORT));
    args->AddProject(*command);
    command->add_option("--kind", args->kind, VQText(IDS_DEVICE_CLI_KIND))
        ->required()
        ->check(CLI::IsMember({"device", "card", "folder", "zip", "app"}));
    command->add_option("DEST", args->destination, VQText(IDS_DEVICE_CLI_DEST));
    command->add_option("--reduce", args->reduce, VQText(IDS_DEVICE_CLI_REDUCE))
        ->check(CLI::Range(1, 5));
    command->add_flag("--resize-images", args->resizeImages, VQText(IDS_DEVICE_CLI_RESIZE));
    // A bit mask from 1 to 511; 511 has all nine low bits set.
    command->add_option("--types", args->types, VQText(IDS_DEVICE_CLI_TYPES))
        ->check(CLI::Range(1, 511));
    args->AddFileChoice(*command);
    args->AddPasswordFile(*command);
    command->add_option("--device-root", args->deviceRoot, VQText(IDS_DEVICE_CLI_ROOT));
    // Runs only when export is the chosen command, after all its options are parsed.
    command->callback([&context, &exitCode, args] { exitCode = Export(context, *args); });
}

} // namespace vq
