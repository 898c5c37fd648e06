// new, tree, log and export-contents.
#include "cli/project_commands.h"

#include "cli/cli_context.h"
#include "cli/help_text.h"
#include "cli/setting_assignment.h"
#include "cli/setting_flags.h"
#include "cli/start_address.h"
#include "cli/terminal_observer.h"
#include "core/address/address.h"
#include "core/address/text_util.h"
#include "core/export/contents_export.h"
#include "core/project/doc.h"
#include "core/project/download_log.h"
#include "core/project/project_template.h"
#include "core/project/setting_ranges.h"
#include "core/project/text_format.h"
#include "core/resources/string_table.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>

namespace fs = std::filesystem;

namespace {

// A project that is only read or made: messages on the terminal, and "No" to every question
// (such as loading the backup copy over the project file).
struct ReadOnlyProject {
    // The members are built in the order they are declared. This binds context before observer and
    // doc read its streams and options, so context must stay first.
    explicit ReadOnlyProject(const CVQCliContext& cliContext)
        : context(cliContext), observer(context.out, context.err, false), doc(context.options) {
        // The answer is set before doc gets the observer, so any question asked while a project
        // opens is already answered No.
        observer.SetAnswer(VQAnswer::No);
        doc.SetObserver(&observer);
    }
    // The destructor body closes the project first, then the members go in reverse order. Because
    // doc is declared after observer, doc is destroyed before the observer it points to.
    ~ReadOnlyProject() { context.CloseProject(doc); }
    // Copies are deleted because doc holds a pointer to this object's own observer, and a copy
    // would still point at the original's.
    ReadOnlyProject(const ReadOnlyProject&) = delete;
    ReadOnlyProject& operator=(const ReadOnlyProject&) = delete;
    const CVQCliContext& context;
    CVQTerminalObserver observer;
    CVQDoc doc;
};

// Counts ancestors by following parent links up to the top. The root has no parent and gets 0, and
// a page linked from a start page gets 2 if that start page hangs under the root.
int DepthOf(const CVQDocNode& node) {
    int depth = 0;
    for (const CVQDocNode* p = node.parent.load(); p; p = p->parent.load())
        ++depth;
    return depth;
}

// Titles and addresses come from servers: their control characters are shown, not obeyed.
std::string NodeLine(const CVQDocNode& node) {
    // Builds "Title  address  [status]", leaving out the address when it is empty and the status
    // for the root. The whole line then goes through PrintableText.
    std::string line(node.Title());
    if (!node.Address().empty())
        line.append("  ").append(node.Address());
    if (node.kind != kNodeRoot)
        line.append("  [").append(vq::StatusText(node)).append("]");
    return vq::PrintableText(line);
}

// How the tree is shown.
struct CVQTreeView {
    int status = -1;     // only nodes of this status
    int depth = -1;      // down to this depth (the root is 0)
    bool flat = false;   // one address a line
    // PrintTree turns this into a filter on kStatusError, replacing any --status, and always
    // prints it in the flat form.
    bool failed = false; // failures with the page that links to them
};

// "http://x/gone.png  [Error - 404]", with the page that links to it for a failure.
std::string FlatLine(const CVQDocNode& node, bool withReferrer) {
    // The referrer is left out when the parent is the root, since a start address has no page that
    // links to it.
    std::string line(node.Address());
    line.append("  [").append(vq::StatusText(node)).append("]");
    const CVQDocNode* parent = node.parent.load();
    if (withReferrer && parent && parent->kind != kNodeRoot)
        line.append("  ").append(
            VQFormat(IDS_CLI_LINKED_FROM, std::string(parent->Address()).c_str()));
    return line;
}

// Opens the project read-only and holds the tree lock for the whole walk, so nodes and their
// parent links stay put while depths and lines are computed.
int PrintTree(const CVQCliContext& context, const std::string& project, const CVQTreeView& view) {
    ReadOnlyProject p(context);
    if (!context.OpenProject(p.doc, context.Absolute(project), nullptr, VQOpenFor::Reading))
        return kExitError;
    const int status = view.failed ? kStatusError : view.status;
    std::lock_guard lock(p.doc.TreeLock());
    p.doc.Tree().WalkPreOrder(nullptr, [&](CVQDocNode& node) {
        const int depth = DepthOf(node);
        // Nodes deeper than the limit print nothing: with --depth 1 only the root and its direct
        // children appear.
        if (view.depth >= 0 && depth > view.depth)
            return true;
        // With a status filter or --flat, lines are not indented and the root is never printed.
        // Without --flat or --failed, filtered nodes still use NodeLine.
        if (status >= 0 || view.flat) {
            if (node.kind != kNodeRoot && (status < 0 || node.status == status))
                context.out << (view.flat || view.failed ? FlatLine(node, view.failed)
                                                         : NodeLine(node))
                            << '\n';
            return true;
        }
        // Indents two spaces per level: a node at depth 3 gets 6 spaces.
        context.out << std::string(2 * static_cast<std::size_t>(depth), ' ') << NodeLine(node)
                    << '\n';
        return true;
    });
    context.out.flush();
    return kExitCompleted;
}

// Every --set key with the values it takes and what it means, wrapped to the terminal's width.
int PrintKeys(const CVQCliContext& context) {
    // Keys without a range entry show a generic value text in place of a range.
    for (const std::string_view key : CVQTempl::KeyNames()) {
        const CVQSettingRange* range = vq::SettingRange(key);
        const std::string values = range ? vq::RangeText(*range) : VQText(IDS_CLI_KEY_TEXT);
        context.out << key << "  (" << values << ")\n"
                    << vq::WrappedText(VQText(vq::KeyMeaningId(key)), 80, 4) << '\n';
    }
    context.out.flush();
    return kExitCompleted;
}

// Never opens the project. It only checks that the path is a project file, then prints the log
// file that belongs to it.
int PrintLog(const CVQCliContext& context, const std::string& project) {
    const std::string path = context.Absolute(project);
    if (!CVQDoc::IsProjectFile(path))
        return context.Fail(fs::exists(path) ? VQFormat(IDS_NOT_VALID_PROJECT, path.c_str())
                                             : VQFormat(IDS_CANNOT_OPEN_FILE, path.c_str()));
    const std::string logPath = CVQDownloadLog::PathFor(path, {}, {});
    std::ifstream log(logPath, std::ios::binary);
    if (!log)
        return context.Fail(VQFormat(IDS_CLI_NO_LOG, logPath.c_str()));
    // Reads the whole log into memory before printing it.
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // A log written by an earlier version may still hold a server's control characters.
    text = vq::PrintableText(text, true);
    // Carriage returns are dropped, so CRLF line ends print as plain line breaks.
    std::erase(text, '\r');
    context.out << text << std::flush;
    return kExitCompleted;
}

// When FILE is an existing folder, the file is written inside it and named after the project. For
// example, "out" with project "Site" becomes "out/Site.vqx".
int ExportContents(const CVQCliContext& context, const std::string& project,
                   const std::string& file) {
    ReadOnlyProject p(context);
    if (!context.OpenProject(p.doc, context.Absolute(project), nullptr, VQOpenFor::Reading))
        return kExitError;
    const CVQContentsExport how = vq::ContentsExportOf(p.doc);
    std::string target = context.Absolute(file);
    // The error_code overload makes a path that cannot be examined count as "not a folder" instead
    // of throwing.
    std::error_code ec;
    if (fs::is_directory(target, ec))
        target = (fs::path(target) / (how.projectName + ".vqx")).string();
    if (!vq::WriteContentsFile(p.doc, target, how))
        return context.Fail(VQText(IDS_CLI_CONTENTS_FAILED));
    // The folder reported is named after the project and sits beside the written file.
    const std::string folder = (fs::path(target).parent_path() / how.projectName).string();
    context.Info() << VQFormat(IDS_CLI_CONTENTS_WRITTEN, target.c_str(), folder.c_str())
                   << std::endl;
    return kExitCompleted;
}

// An explicit path wins. Otherwise the title, made legal as a file name, gets ".vqp" in
// projectFolder. ".vqp" is added only when there is no extension: "site" becomes "site.vqp", but
// "site.bak" is kept.
std::string ProjectFileFor(const CVQCliContext& context, const CVQNewProject& request,
                           const std::string& title) {
    std::string path = request.projectPath;
    if (path.empty())
        path = (fs::path(request.projectFolder) / (vq::LegalFileName(title) + ".vqp")).string();
    if (fs::path(path).extension().empty())
        path += ".vqp";
    return context.Absolute(path);
}

} // namespace

namespace vq {

// The address is checked before the doc is touched, so a bad URL leaves the doc as it was.
// Settings are built on a copy and applied only once every step has passed.
int CreateProject(const CVQCliContext& context, CVQDoc& doc, const CVQNewProject& request) {
    std::string error;
    const std::optional<std::string> checked = vq::CheckedStartAddress(request.url, error);
    if (!checked)
        return context.Fail(error);
    const std::string& url = *checked;
    doc.NewProject();
    CVQPrjSettings settings = *doc.Settings();
    if (!request.templ.empty()) {
        const std::string templ = context.Absolute(request.templ);
        if (!CVQTempl::Read(templ, settings))
            return context.Fail(VQFormat(IDS_CANNOT_OPEN_FILE, templ.c_str()));
    }
    // The template's start addresses are replaced by the one from the command line.
    settings.startUrl = {url};
    if (!request.title.empty())
        settings.title = request.title;
    else if (settings.title.empty())
        settings.title = vq::HostName(url);
    if (!request.dir.empty())
        settings.projectDir = vq::DirectoryWithSlash(context.Absolute(request.dir));
    // Recorded after the template and --dir but before --set. A --set of the project folder
    // therefore counts as a chosen folder and is not changed below.
    const std::string defaultDir = settings.projectDir;
    for (const std::string& assignment : request.sets) {
        std::string error;
        if (!vq::ApplySettingAssignment(assignment, settings, error))
            return context.Fail(error);
    }
    if (settings.title.empty())
        settings.title = VQText(IDS_NEW_PROJECT);
    // Projects that shared the default folder would store their start pages over each other.
    if (request.dir.empty() && settings.projectDir == defaultDir)
        settings.projectDir =
            vq::DirectoryWithSlash(settings.projectDir) + vq::LegalFileName(settings.title) + "/";
    doc.SetSettings(settings);
    // The root node's title follows the final title, including one set by --set.
    doc.Tree().SetTitle(doc.Tree().Root(), settings.title);

    const std::string path = ProjectFileFor(context, request, settings.title);
    std::error_code ec;
    // An existing file is never overwritten.
    if (fs::exists(path, ec))
        return context.Fail(VQFormat(IDS_CLI_PROJECT_EXISTS, path.c_str()));
    // Folder creation errors are ignored here. A folder that could not be made shows up as the
    // Save failure below.
    fs::create_directories(fs::path(path).parent_path(), ec);
    if (!doc.Save(path))
        return context.Fail(VQFormat(IDS_CLI_NOT_SAVED, path.c_str()));
    context.Info() << VQFormat(IDS_CLI_PROJECT_CREATED, path.c_str(), url.c_str(),
                               settings.projectDir.c_str())
                   << std::endl;
    return kExitCompleted;
}

void AddProjectCommands(CLI::App& app, CVQCliContext& context, int& exitCode) {
    // Options write into objects held by shared pointers, which the callbacks keep alive after
    // this function returns. context and exitCode are captured by reference and must outlive
    // parsing.
    auto request = std::make_shared<CVQNewProject>();
    CLI::App* make = app.add_subcommand("new", VQText(IDS_CLI_NEW));
    make->add_option("URL", request->url, VQText(IDS_CLI_NEW_URL))->required();
    make->add_option("-o,--output", request->projectPath, VQText(IDS_CLI_NEW_OUTPUT));
    make->add_option("--dir", request->dir, VQText(IDS_CLI_NEW_DIR));
    make->add_option("--title", request->title, VQText(IDS_CLI_NEW_TITLE));
    make->add_option("--template", request->templ, VQText(IDS_CLI_NEW_TEMPLATE));
    auto flags = std::make_shared<CVQSettingFlags>();
    vq::AddSettingFlags(make, *flags);
    make->callback([&context, &exitCode, request, flags] {
        std::string error;
        // The flags become template lines ahead of the --set lines, so CreateProject applies each
        // --set after them.
        if (!vq::SettingAssignments(*flags, request->sets, error)) {
            exitCode = context.Fail(error);
            return;
        }
        // Nothing runs yet: a message (a default template that cannot be read) is for the user.
        ReadOnlyProject p(context);
        exitCode = CreateProject(context, p.doc, *request);
    });

    // tree, log and export-contents all write their PROJECT argument into this one string.
    auto project = std::make_shared<std::string>();
    auto view = std::make_shared<CVQTreeView>();
    CLI::App* tree = app.add_subcommand("tree", VQText(IDS_CLI_TREE));
    tree->add_option("PROJECT", *project, VQText(IDS_CLI_PROJECT))->required();
    const std::map<std::string, int> statuses = {
        {"waiting", kStatusToAnalyze},     {"downloading", kStatusDownloading},
        {"downloaded", kStatusDownloaded}, {"error", kStatusError},
        {"to-check", kStatusToCheck},      {"filtered", kStatusFiltered}};
    tree->add_option("--status", view->status, VQText(IDS_CLI_TREE_STATUS))
        ->transform(CLI::CheckedTransformer(statuses, CLI::ignore_case) | CLI::Range(0, 5));
    tree->add_option("--depth", view->depth, VQText(IDS_CLI_TREE_DEPTH))
        ->check(CLI::NonNegativeNumber);
    tree->add_flag("--flat", view->flat, VQText(IDS_CLI_TREE_FLAT));
    tree->add_flag("--failed", view->failed, VQText(IDS_CLI_TREE_FAILED));
    tree->callback(
        [&context, &exitCode, project, view] { exitCode = PrintTree(context, *project, *view); });

    CLI::App* keys = app.add_subcommand("keys", VQText(IDS_CLI_KEYS));
    keys->callback([&context, &exitCode] { exitCode = PrintKeys(context); });

    CLI::App* log = app.add_subcommand("log", VQText(IDS_CLI_LOG));
    log->add_option("PROJECT", *project, VQText(IDS_CLI_PROJECT))->required();
    log->callback([&context, &exitCode, project] { exitCode = PrintLog(context, *project); });

    auto file = std::make_shared<std::string>();
    CLI::App* contents = app.add_subcommand("export-contents", VQText(IDS_CLI_EXPORT));
    contents->add_option("PROJECT", *project, VQText(IDS_CLI_PROJECT))->required();
    contents->add_option("FILE", *file, VQText(IDS_CLI_EXPORT_FILE))->required();
    contents->callback([&context, &exitCode, project, file] {
        exitCode = ExportContents(context, *project, *file);
    });
}

} // namespace vq
