// download, mirror and the desktop program's command line.
#include "cli/download_commands.h"

#include "cli/cli_context.h"
#include "cli/convert_command.h"
#include "cli/download_run.h"
#include "cli/project_commands.h"
#include "cli/setting_assignment.h"
#include "cli/setting_flags.h"
#include "cli/start_address.h"
#include "cli/terminal_observer.h"
#include "core/address/address.h"
#include "core/address/text_util.h"
#include "core/engine/conversion_pass.h"
#include "core/project/doc.h"
#include "core/project/text_format.h"
#include "core/resources/string_table.h"
#include "core/session/command_line.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>

namespace fs = std::filesystem;

namespace {

// The parsed values of "download". A type of 0 means no --type was given, and a speed of 0 means
// no --speed.
struct CVQDownloadArgs {
    std::string project;
    CVQSettingFlags flags;
    int type = 0;
    bool preview = false;
    std::string branch;
    int speed = 0;
    bool fullSpeed = false;
};

struct CVQConvertArgs {
    std::string project;
    bool all = false;
};

// An empty dir means the folder is named after the address's host.
struct CVQMirrorArgs {
    std::string url;
    std::string dir;
    CVQSettingFlags flags;
    int speed = 0;
    bool fullSpeed = false;
};

// An unattended project on the terminal.
struct RunProject {
    // The observer is declared before the document, so it exists when the document is given its
    // pointer. The document is constructed from context.options, which is why TakeSpeed must run
    // before this.
    explicit RunProject(const CVQCliContext& cliContext)
        : context(cliContext),
          observer(context.Info(), context.err, CVQTerminalObserver::StdoutIsTerminal()),
          doc(context.options) {
        doc.SetObserver(&observer);
        doc.SetUserPresent(false);
        observer.SetVerbose(context.verbose);
    }
    // Because RunProject lives on the command function's stack, the project is closed on every
    // return from that function.
    ~RunProject() { context.CloseProject(doc); }
    RunProject(const RunProject&) = delete;
    RunProject& operator=(const RunProject&) = delete;
    const CVQCliContext& context;
    CVQTerminalObserver observer;
    CVQDoc doc;
};

// Where the copy can be opened, and the report when there is one.
void PrintWhereTheCopyIs(const CVQCliContext& context, CVQDoc& doc) {
    // The download has ended: nothing else touches the tree, whose look-up takes its own lock.
    std::string start;
    // The start page is the local file of the node for the first download address. It stays empty
    // when there are no addresses or the tree has no such node.
    const std::vector<std::string> urls = doc.Settings()->DownloadUrls();
    if (const CVQDocNode* node = urls.empty() ? nullptr : doc.Tree().FindByAddress(urls[0]))
        start = node->LocalPath();
    std::error_code ec;
    const std::string folder = vq::PrintableText(doc.SaveDirInUse());
    // With the error_code overload, a missing or unreadable file gives false instead of throwing,
    // so the line falls back to naming the folder.
    if (!start.empty() && fs::is_regular_file(start, ec))
        context.Info() << VQFormat(IDS_CLI_COPY_AT, folder.c_str(),
                                   vq::PrintableText(start).c_str())
                       << '\n';
    else
        context.Info() << VQFormat(IDS_CLI_COPY_IN, folder.c_str()) << '\n';
    const std::string report = doc.ReportPath();
    if (fs::is_regular_file(report, ec))
        context.Info() << VQFormat(IDS_CLI_REPORT_AT, vq::PrintableText(report).c_str()) << '\n';
    context.out.flush();
}

// The flags and --set lines of a command over an open project's settings, saved with the run.
int ApplySettings(const CVQCliContext& context, CVQDoc& doc, const CVQSettingFlags& flags) {
    // Turns the flags into assignment lines. With none, the settings stay as they are and the
    // project is not marked modified.
    std::vector<std::string> lines;
    std::string error;
    if (!vq::SettingAssignments(flags, lines, error))
        return context.Fail(error);
    if (lines.empty())
        return kExitCompleted;
    // The lines are applied to a copy, so a failing line leaves the project's settings untouched.
    // SetModified then makes the change go out with the run's save.
    CVQPrjSettings settings = *doc.Settings();
    for (const std::string& line : lines)
        if (!vq::ApplySettingAssignment(line, settings, error))
            return context.Fail(error);
    doc.SetSettings(settings);
    doc.SetModified();
    return kExitCompleted;
}

// The project as the user types it again: relative to the current folder when it lies there,
// quoted for the shell when it holds more than plain characters.
std::string TypedPath(const CVQCliContext& context, const std::string& path) {
    // If currentDir gives "/home/u/" and the path is "/home/u/site.vqp", the result is "site.vqp".
    // The size check keeps a path that is exactly the folder. "my site.vqp" comes out as 'my
    // site.vqp', and "it's.vqp" as 'it'\''s.vqp'.
    std::string shown = path;
    const std::string here = vq::DirectoryWithSlash(context.currentDir);
    if (shown.starts_with(here) && shown.size() > here.size())
        shown.erase(0, here.size());
    const bool plain =
        shown.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                "0123456789._-/+,:@%") == std::string::npos;
    if (plain)
        return shown;
    std::string quoted = "'";
    for (char c : shown)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// After the user's stop the last line says how the download goes on.
int Ended(const CVQCliContext& context, const CVQDoc& doc, const CVQDownloadRunResult& result) {
    // Only a Ctrl+C stop prints the line for carrying on. The run's exit code is passed through
    // unchanged.
    if (result.stoppedByUser)
        context.Info() << VQFormat(IDS_CLI_CONTINUE, TypedPath(context, doc.PathName()).c_str())
                       << std::endl;
    return result.exitCode;
}

// The terminal copies at full speed ("NoPacing" at speed level 10) unless "--speed" asks for
// the pacing of a speed level; a server's own rules, not pauses, keep the copy polite.
void TakeSpeed(CVQCliContext& context, int speed, bool fullSpeed) {
    // Pacing stays on only when --speed gives a level and --full-speed is absent. For example,
    // "--speed 5" keeps pacing, while no --speed at all sets noPacing.
    if (fullSpeed || speed == 0)
        context.options.noPacing = true;
}

// The order is speed, then open, then settings, then branch, then run. Settings are applied before
// the branch lookup and the download.
int Download(CVQCliContext& context, const CVQDownloadArgs& args) {
    TakeSpeed(context, args.speed, args.fullSpeed);
    RunProject p(context);
    if (!context.OpenProject(p.doc, context.Absolute(args.project)))
        return kExitError;
    if (const int code = ApplySettings(context, p.doc, args.flags); code != kExitCompleted)
        return code;
    CVQStartRequest request;
    request.type = args.type;
    request.preview = args.preview;
    request.deleteOutright = args.flags.noTrash;
    if (!args.branch.empty()) {
        // The typed branch goes through vq::StartAddress before it is looked up in the tree. If no
        // node matches, the command fails and names the text as typed.
        request.branch = p.doc.Tree().FindByAddress(vq::StartAddress(args.branch));
        if (!request.branch)
            return context.Fail(VQFormat(IDS_CLI_NO_BRANCH, args.branch.c_str()));
    }
    CVQDownloadRun run(context, p.doc, p.observer);
    run.SetSpeedLevel(args.speed);
    // Only the exact value "force" forces outdated files out. Any other value keeps them.
    run.SetForceOutdated(args.flags.deleteOutdated == "force");
    return Ended(context, p.doc, run.Run(request));
}

int Convert(CVQCliContext& context, const CVQConvertArgs& args) {
    RunProject p(context);
    if (!context.OpenProject(p.doc, context.Absolute(args.project)))
        return kExitError;
    // --all converts every stored file; without it only new files are converted.
    return vq::ConvertProject(context, p.doc, p.observer,
                              args.all ? kConvertAllFiles : kConvertNewFiles);
}

// The project of a copy made before in folder: the file a mirror of the address is named
// (the host's name), else the one project file there, if there is exactly one. A copy made by
// an earlier version may also hold project files that a server sent: they are never preferred.
std::string ProjectIn(const std::string& folder, const std::string& url) {
    // The named candidate is the host made legal as a file name, plus ".vqp". An empty host skips
    // that candidate. In the scan, a second .vqp file returns empty, so two projects count as
    // none. A folder that cannot be read also gives an empty result, which leads Mirror to create
    // a new project.
    std::error_code ec;
    const std::string named =
        (fs::path(folder) / (vq::LegalFileName(vq::HostName(url)) + ".vqp")).string();
    if (!vq::HostName(url).empty() && fs::is_regular_file(named, ec))
        return named;
    std::string found;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path().extension() != ".vqp" || !entry.is_regular_file(ec))
            continue;
        if (!found.empty())
            return {};
        found = entry.path().string();
    }
    return found;
}

int Mirror(CVQCliContext& context, const CVQMirrorArgs& args) {
    std::string error;
    // A rejected address fails the command with the checker's message before any folder or project
    // is touched.
    const std::optional<std::string> checked = vq::CheckedStartAddress(args.url, error);
    if (!checked)
        return context.Fail(error);
    const std::string& url = *checked;
    // By default the folder is the host name, or "copy" when there is none, made legal as a file
    // name and then made absolute.
    const std::string dir = context.Absolute(
        args.dir.empty() ? vq::LegalFileName(vq::HostName(url).empty() ? "copy" : vq::HostName(url))
                         : args.dir);
    TakeSpeed(context, args.speed, args.fullSpeed);
    RunProject p(context);
    const std::string existing = ProjectIn(dir, url);
    if (!existing.empty()) {
        // Mirroring into a copy made before updates it.
        if (!context.OpenProject(p.doc, existing))
            return kExitError;
        // An existing project is reused only when its first download address matches. Otherwise
        // the command refuses and names both the folder and the project's address.
        const std::vector<std::string> urls = p.doc.Settings()->DownloadUrls();
        if (urls.empty() || !vq::SameAddress(urls[0], url))
            return context.Fail(
                VQFormat(IDS_CLI_OTHER_PROJECT, dir.c_str(), urls.empty() ? "" : urls[0].c_str()));
        if (const int code = ApplySettings(context, p.doc, args.flags); code != kExitCompleted)
            return code;
    } else {
        // Both the project file's folder and the download folder are the target folder. The flags
        // become the new project's initial settings through request.sets.
        CVQNewProject request;
        request.url = args.url;
        request.projectFolder = dir;
        request.dir = dir;
        std::string error;
        if (!vq::SettingAssignments(args.flags, request.sets, error))
            return context.Fail(error);
        if (const int code = vq::CreateProject(context, p.doc, request); code != kExitCompleted)
            return code;
    }
    CVQDownloadRun run(context, p.doc, p.observer);
    run.SetSpeedLevel(args.speed);
    run.SetForceOutdated(args.flags.deleteOutdated == "force");
    CVQStartRequest start;
    start.deleteOutright = args.flags.noTrash;
    const CVQDownloadRunResult result = run.Run(start);
    // The place of the copy is printed only when the download actually started.
    if (result.started)
        PrintWhereTheCopyIs(context, p.doc);
    return Ended(context, p.doc, result);
}

// Names map to download types without regard to case, so "--type Failed" stores kDownloadFailed.
// Any other word is rejected during parsing.
void AddTypeOption(CLI::App* command, int& type) {
    const std::map<std::string, int> types = {{"new", kDownloadNew},
                                              {"continue", kDownloadContinue},
                                              {"selected", kDownloadSelected},
                                              {"failed", kDownloadFailed},
                                              {"incomplete", kDownloadIncomplete}};
    command->add_option("--type", type, VQText(IDS_CLI_DOWNLOAD_TYPE))
        ->transform(CLI::CheckedTransformer(types, CLI::ignore_case));
}

void AddSpeedOptions(CLI::App* command, int& speed, bool& fullSpeed) {
    // --speed accepts 1 to 10. Its default of 0 stands for "not given".
    command->add_option("--speed", speed, VQText(IDS_CLI_SPEED))->check(CLI::Range(1, 10));
    command->add_flag("--full-speed", fullSpeed, VQText(IDS_CLI_FULL_SPEED));
}

} // namespace

namespace vq {

// Each command's values live in a shared_ptr captured by its callback, so they outlive this
// function. The context and exitCode are captured by reference and must outlive the parse; each
// callback writes its command's result into exitCode.
void AddDownloadCommands(CLI::App& app, CVQCliContext& context, int& exitCode) {
    auto download = std::make_shared<CVQDownloadArgs>();
    CLI::App* d = app.add_subcommand("download", VQText(IDS_CLI_DOWNLOAD));
    d->add_option("PROJECT", download->project, VQText(IDS_CLI_PROJECT))->required();
    AddTypeOption(d, download->type);
    d->add_flag("--preview", download->preview, VQText(IDS_CLI_PREVIEW));
    d->add_option("--branch", download->branch, VQText(IDS_CLI_BRANCH));
    AddSpeedOptions(d, download->speed, download->fullSpeed);
    vq::AddSettingFlags(d, download->flags);
    d->callback([&context, &exitCode, download] { exitCode = Download(context, *download); });

    auto convert = std::make_shared<CVQConvertArgs>();
    CLI::App* c = app.add_subcommand("convert", VQText(IDS_CLI_CONVERT));
    c->add_option("PROJECT", convert->project, VQText(IDS_CLI_PROJECT))->required();
    c->add_flag("--all", convert->all, VQText(IDS_CLI_CONVERT_ALL));
    c->callback([&context, &exitCode, convert] { exitCode = Convert(context, *convert); });

    auto mirror = std::make_shared<CVQMirrorArgs>();
    CLI::App* m = app.add_subcommand("mirror", VQText(IDS_CLI_MIRROR));
    m->add_option("URL", mirror->url, VQText(IDS_CLI_NEW_URL))->required();
    m->add_option("-o,--output", mirror->dir, VQText(IDS_CLI_MIRROR_OUTPUT));
    vq::AddSettingFlags(m, mirror->flags);
    AddSpeedOptions(m, mirror->speed, mirror->fullSpeed);
    m->callback([&context, &exitCode, mirror] { exitCode = Mirror(context, *mirror); });
}

// --use-backup is removed wherever it appears. The remaining words are parsed against the current
// folder.
int RunDesktopCommandLine(CVQCliContext& context, const std::vector<std::string>& args) {
    std::vector<std::string> words;
    for (const std::string& arg : args) {
        if (arg == "--use-backup")
            context.useBackup = true;
        else
            words.push_back(arg);
    }
    const CVQCommandLine line = CVQCommandLine::Parse(words, context.currentDir);
    // The switches act only on a project named beside them.
    if (!line.HasProject())
        return context.Fail(VQText(IDS_CLI_NO_PROJECT));
    RunProject p(context);
    if (!context.OpenProject(p.doc, line.projectPath))
        return kExitError;
    // -CONV without -D: "Convert Links" over every stored file, the scope a project opens with.
    if (line.ConvertsProject())
        return vq::ConvertProject(context, p.doc, p.observer, kConvertAllFiles);
    if (!line.DownloadsProject()) {
        context.Info() << VQFormat(IDS_CLI_NOTHING_TO_DO, line.projectPath.c_str()) << std::endl;
        return kExitCompleted;
    }
    CVQDownloadRun run(context, p.doc, p.observer);
    // Passing the command line turns on the follow-up, so its exit and shutdown switches act after
    // the download.
    run.SetCommandLine(line);
    const CVQDownloadRunResult result = run.Run({});
    // A run that never started skips the line for carrying on and returns its code as it stands.
    if (!result.started)
        return result.exitCode;
    return Ended(context, p.doc, result);
}

} // namespace vq
