// The walk of the conversion pass over the contents tree.
#include "core/engine/conversion_pass.h"

#include "core/address/address.h"
#include "core/address/text_util.h"
#include "core/content/spare_file.h"
#include "core/engine/rewrite_crew.h"
#include "core/project/doc.h"
#include "core/project/file_class.h"
#include "core/resources/string_table.h"

#include <algorithm>
#include <thread>

namespace {

bool HasDirectoryMacro(std::string_view dir) {
    return dir.find("[%d]") != std::string_view::npos || dir.find("[%t]") != std::string_view::npos;
}

// The start address whose subtree holds node: the address of its ancestor just below the root.
std::string StartAddressOf(const CVQDoc& doc, const CVQDocNode* node) {
    const CVQDocNode* top = node;
    while (top && top->parent.load() && top->parent.load()->kind != kNodeRoot)
        top = top->parent.load();
    const std::shared_ptr<const CVQPrjSettings> settings = doc.Settings();
    const std::vector<std::string> urls = settings->DownloadUrls();
    if (top && top->kind != kNodeRoot) {
        const std::string_view address = top->Address();
        for (const std::string& url : settings->startUrl)
            if (vq::SameAddress(url, address))
                return url;
    }
    return urls.empty() ? std::string() : urls.front();
}

std::size_t CountNodes(const CVQDocNode* start) {
    std::size_t count = 0;
    for (const CVQDocNode* n = start; n; n = CVQDocTree::NextPreOrder(n, start))
        ++count;
    return count;
}

// Keeps the previous link converter of the project and puts it back.
class CVQConverterInstall {
public:
    CVQConverterInstall(CVQDoc& doc, CVQLinkConverter& converter)
        : m_doc(doc), m_previous(doc.LinkConverter()) {
        if (!m_previous)
            doc.SetLinkConverter(&converter);
    }
    ~CVQConverterInstall() { m_doc.SetLinkConverter(m_previous ? m_previous : nullptr); }
    CVQConverterInstall(const CVQConverterInstall&) = delete;
    CVQConverterInstall& operator=(const CVQConverterInstall&) = delete;

private:
    CVQDoc& m_doc;
    CVQLinkConverter* m_previous;
};

} // namespace

bool CVQConversionPass::Prepare(CVQDoc& doc, CVQDocNode* branch) {
    const std::shared_ptr<const CVQPrjSettings> settings = doc.Settings();
    // The directory of the last download rather than one named after today's date.
    const std::string& inUse = settings->downloadDirInUse;
    const bool ready =
        HasDirectoryMacro(settings->projectDir) && !inUse.empty() && !HasDirectoryMacro(inUse)
            ? doc.UseSaveDirectory(inUse)
            : doc.ExpandSaveDirectory(false);
    if (!ready)
        return false;
    // Spare files of a pass that was killed are in no one's way.
    CVQSpareFile::RemoveLeftOver(doc.SaveDirInUse());
    const std::string start = StartAddressOf(doc, branch);
    if (!start.empty())
        doc.SetStartDirUrl(vq::DirectoryUrl(start));
    return true;
}

int CVQConversionPass::RewriteThreads(const CVQDoc& doc) {
    const int processors = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(doc.Settings()->threads, 1, 2 * std::max(1, processors));
}

bool CVQConversionPass::RewriteNode(CVQParser& parser, CVQDocNode& node, CVQDoc& doc) {
    const std::string_view ext = vq::PathExtension(node.LocalPath());
    if (node.group == vq::kGroupHtml && node.contentClass == 0) {
        if (vq::EqualsIgnoreCase(ext, "css"))
            return parser.RewriteTextFile(&node, doc, false);
        return parser.RewritePage(&node, doc);
    }
    if (node.group == vq::kGroupHtml && node.contentClass == 2)
        return parser.RewriteWml(&node, doc);
    if (node.group == vq::kGroupJava && vq::EqualsIgnoreCase(ext, "js"))
        return parser.RewriteTextFile(&node, doc, true);
    // Movies too, so that "Convert links inside Flash (.swf) files" also works when links are
    // converted after the download.
    if ((node.group == vq::kGroupOther && node.contentClass == 1) ||
        vq::EqualsIgnoreCase(ext, "swf"))
        return parser.RewriteFlash(&node, doc);
    return true;
}

CVQConversionResult CVQConversionPass::Convert(CVQDoc& doc, int scope, CVQDocNode* branch,
                                               CVQConversionProgress* progress) {
    CVQConversionResult result;
    CVQDocTree& tree = doc.Tree();
    CVQDocNode* start = branch ? branch : tree.Root();
    if (!start || !tree.Root() || !Prepare(doc, branch))
        return result;
    CVQDownloadState& state = doc.Run();
    state.converting = true;
    state.conversionScope = scope;
    const CVQConverterInstall install(doc, m_conversion);
    m_conversion.BeginPass(doc);
    // Nodes removed meanwhile (the window's delete) stay in memory until the walk is done.
    tree.HoldNodes();
    // Every link asks the tree for its node: without the address index each question would
    // walk the whole tree.
    const bool ownIndex = !tree.HasIndex() && tree.RebuildIndex();

    const std::size_t total = std::max<std::size_t>(1, CountNodes(start));
    int shown = -1;
    // Visited by this pass: the mark is done with. The other bits of the flag (chosen for the
    // next download, taken in by a filter) stay as they are.
    const auto visited = [](CVQDocNode& node) {
        node.selection &= static_cast<std::uint16_t>(~kSelNeedsConversion);
    };
    CVQRewriteCrew crew(
        RewriteThreads(doc),
        [&doc](CVQParser& parser, CVQDocNode& node) { return RewriteNode(parser, node, doc); },
        visited);
    for (CVQDocNode* node = start; node; node = CVQDocTree::NextPreOrder(node, start)) {
        if (!progress && !state.converting) {
            result.ended = true; // stopped
            break;
        }
        if (node->status == kStatusDownloaded &&
            (scope == kConvertAllFiles || (node->selection & kSelNeedsConversion) != 0)) {
            ++result.rewritten;
            crew.Add(*node); // its mark goes once its file is rewritten
        } else {
            visited(*node);
        }
        ++result.visited;
        const int percent =
            static_cast<int>(std::min<std::size_t>(100, result.visited * 100 / total));
        if (progress && !progress->KeepGoing(percent)) {
            result.ended = true;
            break;
        }
        if (!progress && percent != shown)
            doc.Status(VQText(IDS_ENGINE_CONVERTING) + " (" + std::to_string(percent) + "%)");
        shown = percent;
    }

    crew.Finish();
    m_conversion.EndPass();
    result.failed = crew.Failed();
    tree.ReleaseNodes();
    if (ownIndex)
        tree.DropIndex();
    state.converting = false;
    doc.SetModified();
    return result;
}

CVQConversionResult CVQConversionPass::ConvertAfterDownload(CVQDoc& doc) {
    return Convert(doc, kConvertNewFiles);
}

bool CVQConversionPass::ConvertBranchCommand(CVQDoc& doc, int scope, std::uint32_t branchId,
                                             CVQConversionProgress* progress) {
    // The window asks by id: the node is found here, and the caller holds the project against
    // a download, so nothing removes it while the pass walks.
    CVQDocNode* branch = nullptr;
    if (branchId) {
        std::lock_guard lock(doc.TreeLock());
        branch = doc.Tree().NodeById(branchId);
        if (!branch || branch->kind != kNodePage)
            return false;
    }
    ConvertCommand(doc, scope, branch, progress);
    return true;
}

CVQConversionResult CVQConversionPass::ConvertCommand(CVQDoc& doc, int scope, CVQDocNode* branch,
                                                      CVQConversionProgress* progress) {
    CVQDownloadState& state = doc.Run();
    state.convertCommand = true;
    const CVQConversionResult result = Convert(doc, scope, branch, progress);
    state.convertCommand = false;
    return result;
}
