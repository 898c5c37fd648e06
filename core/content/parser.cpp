// The readers of the parser and the choice between them.
#include "core/content/parser.h"

#include "core/address/address.h"
#include "core/address/contained_dir.h"
#include "core/address/text_util.h"
#include "core/content/address_template.h"
#include "core/content/byte_source.h"
#include "core/content/class_file_scanner.h"
#include "core/content/fresh_page_writer.h"
#include "core/content/link_replace.h"
#include "core/content/link_rewriter.h"
#include "core/content/link_test.h"
#include "core/content/page_edits.h"
#include "core/content/page_scanner.h"
#include "core/content/probe_answers.h"
#include "core/content/scan_options.h"
#include "core/content/stored_file.h"
#include "core/content/swf_util.h"
#include "core/content/tag_handlers.h"
#include "core/content/tag_processor.h"
#include "core/content/tag_table.h"
#include "core/content/text_file_scanner.h"
#include "core/content/wml_util.h"
#include "core/net/client.h"
#include "core/project/doc.h"
#include "core/resources/string_table.h"

#include <cstdio>
#include <fcntl.h>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// What a reader needs of the project's settings, taken once per file from one snapshot.
struct CVQSettingsCopy {
    std::shared_ptr<const CVQFileClassifier> held; // the project's, made once per settings edit
    const CVQFileClassifier& classifier;
    CVQScanOptions options;
    bool rewrite = false;    // rewriting during the download
    bool pageBreak = false;  // VQ_PAGEBREAK
    bool flashLinks = false; // "Convert links inside Flash (.swf) files"
};

// Style sheets and scripts are rewritten only when they look like code.
constexpr int kCodeSignLines = 1000;

CVQSettingsCopy CopySettings(CVQDoc& doc, std::string_view pageAddress) {
    const std::shared_ptr<const CVQPrjSettings> held = doc.Settings();
    const CVQPrjSettings& settings = *held;
    std::shared_ptr<const CVQFileClassifier> classifier = doc.Classifier();
    CVQSettingsCopy copy{classifier, *classifier, {}};
    copy.options.htmlForms = settings.htmlForms != 0;
    copy.options.htmlLogin = settings.htmlLogin != 0;
    copy.options.userId = settings.userId;
    copy.options.password = settings.password;
    copy.options.pageAddress = pageAddress;
    copy.rewrite = settings.updLinks != 0 && settings.convertWhenDwnld != 0;
    copy.pageBreak = settings.pageBreak != 0;
    copy.flashLinks = settings.updLinks != 0 && settings.convertFlashLinks != 0;
    return copy;
}

void ShowAnalyzing(CVQDoc& doc, int workerIndex, std::string_view address) {
    CVQWorkerRow row;
    row.state = VQRowState::kAnalyzing;
    row.address = std::string(address);
    doc.WorkerRow(workerIndex, row);
}

// The address a script's (or class's) relative links start from: the page that uses it. The
// parent is another worker's node, whose address changes under the tree lock.
std::string ReferringAddress(CVQDoc& doc, const CVQDocNode* node, std::string_view ownAddress) {
    const CVQDocNode* parent = node ? node->parent.load() : nullptr;
    if (parent && parent->kind != kNodeRoot) {
        const std::lock_guard lock(doc.TreeLock());
        if (!parent->Address().empty())
            return std::string(parent->Address());
    }
    return std::string(ownAddress);
}

// Where that page is stored: a script's links are read from the page's place, so they are made
// relative to it.
std::string ReferringPath(CVQDoc& doc, const CVQDocNode* node, std::string_view ownPath) {
    const CVQDocNode* parent = node ? node->parent.load() : nullptr;
    if (parent && parent->kind != kNodeRoot) {
        const std::lock_guard lock(doc.TreeLock());
        if (!parent->LocalPath().empty())
            return std::string(parent->LocalPath());
    }
    return std::string(ownPath);
}

// Stored files up to this size are read once into memory for a rewrite; larger ones are read
// from the disk twice (the scan, then the rewritten copy), so that memory stays bounded.
constexpr std::size_t kInMemoryBytes = std::size_t{8} << 20;

// A page read through the copy's folder for a rewrite through a spare file, still open: one
// opening serves the read and the exchange.
struct CVQOpenedPage {
    CVQOpenedPage(std::string copyFolder, const std::string& path)
        : folder(std::move(copyFolder)), dir(folder, path, false),
          page(CVQSpareFile::OpenPage(dir)) {}
    ~CVQOpenedPage() {
        if (page.fd >= 0)
            ::close(page.fd);
    }
    CVQOpenedPage(const CVQOpenedPage&) = delete;
    CVQOpenedPage& operator=(const CVQOpenedPage&) = delete;

    std::string folder;
    CVQContainedDir dir;
    CVQSpareFile::VQPage page;
};

// A node's stored file, opened for a rewriter.
struct CVQOpenedFile {
    std::string path;
    std::string address;
    std::string bytes; // the whole file when inMemory
    bool inMemory = false;
    std::unique_ptr<CVQOpenedPage> opened; // read this way, for a spare

    // The file from its start; nullptr when it cannot be read.
    std::unique_ptr<CVQByteSource> Source() const {
        return inMemory ? CVQByteSource::FromText(bytes) : CVQByteSource::OpenFile(path);
    }
    // The copy's folder that holds the file.
    std::string FolderIn(const CVQDoc& doc) const {
        return opened ? opened->folder : doc.CopyFolderOf(path);
    }
    // Writes the file, which lies below the copy's folder, again with the edits; a file
    // without any stays as it is.
    bool Apply(const CVQPageEdits& edits, const std::string& folder, CVQFileReleaser* releaser,
               CVQSpareFile* spare = nullptr) const {
        if (edits.Empty())
            return true;
        if (opened && spare) {
            const CVQSpareFile::VQPage page = std::exchange(opened->page, {});
            return edits.ApplyThrough(*spare, opened->folder, path, opened->dir, page, bytes,
                                      releaser);
        }
        return inMemory ? edits.ApplyThrough(spare, folder, path, bytes, releaser)
                        : edits.Apply(folder, path);
    }
    // The same for a file that nobody but this worker has seen yet: written over in place.
    bool Overwrite(const CVQPageEdits& edits, const std::string& folder,
                   CVQKeptDirectory* kept) const {
        if (edits.Empty())
            return true;
        const std::optional<std::string> edited = inMemory ? edits.Edited(bytes) : std::nullopt;
        if (!edited)
            return edits.Apply(folder, path);
        return *edited == bytes || vq::OverwriteFreshPage(folder, path, bytes, *edited, kept);
    }
};

// Reads size bytes of fd into bytes, fewer when the file ends sooner.
void ReadInto(int fd, std::size_t size, std::string& bytes) {
    bytes.resize(size);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
}

// Reads the whole file into bytes when it is no larger than kInMemoryBytes; false when it
// cannot be opened.
bool ReadWhenSmall(const std::string& path, std::string& bytes, bool& inMemory) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    inMemory = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
               static_cast<std::size_t>(status.st_size) <= kInMemoryBytes;
    if (inMemory)
        ReadInto(fd, static_cast<std::size_t>(status.st_size), bytes);
    ::close(fd);
    return true;
}

std::optional<CVQOpenedFile> OpenStored(const CVQDocNode* node) {
    if (!node || node->LocalPath().empty())
        return std::nullopt;
    CVQOpenedFile file;
    file.path = node->LocalPath();
    file.address = node->Address();
    if (!ReadWhenSmall(file.path, file.bytes, file.inMemory))
        return std::nullopt;
    return file;
}

// The same for a rewrite through a spare file: the page is read through the copy's folder and
// kept open for the exchange. Where that does not work (a link on the way, a file too large to
// hold), as OpenStored.
std::optional<CVQOpenedFile> OpenForRewrite(const CVQDocNode* node, const CVQDoc& doc,
                                            const CVQSpareFile* spare) {
    if (!spare || !node || node->LocalPath().empty())
        return OpenStored(node);
    CVQOpenedFile file;
    file.path = node->LocalPath();
    auto opened = std::make_unique<CVQOpenedPage>(doc.CopyFolderOf(file.path), file.path);
    const CVQSpareFile::VQPage& page = opened->page;
    if (page.fd < 0 || static_cast<std::size_t>(page.status.st_size) > kInMemoryBytes)
        return OpenStored(node);
    file.address = node->Address();
    ReadInto(page.fd, static_cast<std::size_t>(page.status.st_size), file.bytes);
    file.inMemory = true;
    file.opened = std::move(opened);
    return file;
}

bool HoldsCode(const CVQOpenedFile& file, std::initializer_list<std::string_view> words) {
    const auto source = file.Source();
    return source && CVQTextFileScanner::HoldsWithinLines(*source, words, kCodeSignLines);
}

bool HoldsCode(const std::string& path, std::initializer_list<std::string_view> words) {
    const auto source = CVQByteSource::OpenFile(path);
    return source && CVQTextFileScanner::HoldsWithinLines(*source, words, kCodeSignLines);
}

// A movie by its answer's content class or by its name.
bool IsFlashNode(const CVQDocNode* node, std::string_view ext) {
    return (node->group == vq::kGroupOther && node->contentClass == 1) ||
           vq::EqualsIgnoreCase(ext, "swf");
}

// Links found by a reader of its own (a deck's attributes, a movie's strings) become nodes as
// links of no particular tag.
void AddLinks(const std::vector<std::string>& texts, CVQLinkProcessor& links) {
    if (texts.empty())
        return;
    CVQLinkList list;
    list.reserve(texts.size());
    for (const std::string& text : texts)
        list.push_back({text, CVQFoundLink::kComposed, 0});
    links.Links(list, kRowNone, CVQTagPlace{});
}

// A script or class file: its path pieces are code, not addresses.
bool IsJavaFile(const CVQDocNode* node) {
    return node && node->group == vq::kGroupJava;
}

} // namespace

void CVQParser::UseClient(CVQInet& client, CVQProbeAnswers* answers) {
    m_probe = [&client](const std::string& address, CVQDoc& doc, int& contentClass) {
        return client.ProbeContentKind(address, doc, contentClass);
    };
    if (answers)
        m_probe = answers->Through(std::move(m_probe));
}

std::size_t CVQParser::InMemoryLimit() {
    return kInMemoryBytes;
}

bool CVQParser::ParseFile(std::string_view address, std::string_view localPath, CVQDocNode* node,
                          int workerIndex, CVQDoc& doc, bool storedCopy, std::string* received) {
    if (!node || doc.Tree().NodeCount() >= CVQDocTree::kMaxNodes)
        return true;
    const std::string_view ext = vq::PathExtension(localPath);
    if (node->group == vq::kGroupHtml) {
        switch (node->contentClass) {
        case 0:
            if (vq::EqualsIgnoreCase(ext, "css"))
                return ParseTextFile(address, localPath, node, workerIndex, doc, false, storedCopy);
            return ParsePage(address, localPath, node, workerIndex, doc, storedCopy, received);
        case 2:
            return ParseWml(address, localPath, node, workerIndex, doc, storedCopy);
        default:
            return true; // XML, RSS and the like: no reader
        }
    }
    if (vq::EqualsIgnoreCase(ext, "js"))
        return ParseTextFile(address, localPath, node, workerIndex, doc, true, storedCopy);
    if (vq::EqualsIgnoreCase(ext, "class"))
        return ParseBinaryFile(address, localPath, node, workerIndex, doc);
    if (IsFlashNode(node, ext))
        return ParseFlash(address, localPath, node, workerIndex, doc);
    return true;
}

bool CVQParser::ParsePage(std::string_view address, std::string_view localPath, CVQDocNode* node,
                          int workerIndex, CVQDoc& doc, bool storedCopy, std::string* received) {
    // Read once: the rewrite during the download writes from these bytes, and the old file is
    // let go by the releaser, as in the conversion pass.
    CVQOpenedFile file;
    file.path = std::string(localPath);
    if (received) {
        file.bytes = std::move(*received);
        file.inMemory = true;
    } else if (!ReadWhenSmall(file.path, file.bytes, file.inMemory)) {
        return false;
    }
    auto source = file.Source();
    if (!source)
        return false;
    ShowAnalyzing(doc, workerIndex, address);
    const CVQSettingsCopy settings = CopySettings(doc, address);
    const CVQLinkTest test(settings.classifier);
    const CVQTagHandlers handlers(test, settings.options);
    CVQLinkProcessor links(doc, node, std::string(address), vq::DirectoryUrl(address),
                           settings.classifier, m_probe);
    CVQPageEdits edits;
    if (settings.rewrite)
        links.RewriteInto(edits, std::string(localPath), false);
    if (storedCopy)
        links.ReadStoredCopy(std::string(localPath));
    CVQTagProcessor tags(handlers, links);
    CVQPageScanner().Scan(*source, tags);
    source.reset();
    bool ok = true;
    // Most pages are left as they came, or to the pass: their copy's folder is not looked up.
    if (!edits.Empty() && !CVQLinkProcessor::PassWritesPage(doc, node)) {
        const std::string folder = doc.CopyFolderOf(localPath);
        ok = m_overwriteFresh && !storedCopy ? file.Overwrite(edits, folder, m_kept)
                                             : file.Apply(edits, folder, m_releaser);
    }
    doc.TreeNotice(node, VQTreeChange::Changed);
    return ok;
}

bool CVQParser::ParseTextFile(std::string_view address, std::string_view localPath,
                              CVQDocNode* node, int workerIndex, CVQDoc& doc, bool isScript,
                              bool storedCopy) {
    auto source = CVQByteSource::OpenFile(std::string(localPath));
    if (!source)
        return false;
    ShowAnalyzing(doc, workerIndex, address);
    const std::string from = isScript ? ReferringAddress(doc, node, address) : std::string(address);
    const CVQSettingsCopy settings = CopySettings(doc, from);
    const CVQLinkTest test(settings.classifier);
    const CVQStringScanner strings(test);
    CVQLinkProcessor links(doc, node, from, vq::DirectoryUrl(from), settings.classifier, m_probe);
    CVQPageEdits edits;
    const std::string path(localPath);
    const std::string linkedFrom = isScript ? ReferringPath(doc, node, path) : path;
    if (settings.rewrite && HoldsCode(path, {"{"}))
        links.RewriteInto(edits, linkedFrom, IsJavaFile(node));
    if (storedCopy)
        links.ReadStoredCopy(linkedFrom);
    CVQTextFileScanner(strings).Scan(*source, links);
    bool ok = true;
    if (!edits.Empty() && !CVQLinkProcessor::PassWritesPage(doc, node)) {
        source.reset();
        ok = edits.Apply(doc.CopyFolderOf(path), path);
    }
    doc.TreeNotice(node, VQTreeChange::Changed);
    return ok;
}

bool CVQParser::ParseBinaryFile(std::string_view address, std::string_view localPath,
                                CVQDocNode* node, int workerIndex, CVQDoc& doc) {
    const std::string from = ReferringAddress(doc, node, address);
    const CVQSettingsCopy settings = CopySettings(doc, from);
    const CVQClassFileScanner scanner(*doc.Settings());
    ShowAnalyzing(doc, workerIndex, address);
    CVQLinkProcessor links(doc, node, from, vq::DirectoryUrl(from), settings.classifier, m_probe);
    if (!scanner.Scan(std::string(localPath), links))
        return false;
    doc.TreeNotice(node, VQTreeChange::Changed);
    return true;
}

bool CVQParser::ParseWml(std::string_view address, std::string_view localPath, CVQDocNode* node,
                         int workerIndex, CVQDoc& doc, bool storedCopy) {
    ShowAnalyzing(doc, workerIndex, address);
    const std::string path(localPath);
    const CVQSettingsCopy settings = CopySettings(doc, address);
    const std::string base = vq::DirectoryUrl(address);
    std::vector<std::string> found;
    // A VRML world, or a deck that does not load, is read as text.
    if (!CVQWmlUtil::ExtractWml(path, found, base, doc, settings.rewrite))
        return ParseTextFile(address, localPath, node, workerIndex, doc, false, storedCopy);
    // The deck was rewritten above; the links only become nodes here.
    CVQLinkProcessor links(doc, node, std::string(address), base, settings.classifier, m_probe);
    if (storedCopy)
        links.ReadStoredCopy(path);
    AddLinks(found, links);
    doc.TreeNotice(node, VQTreeChange::Changed);
    return true;
}

bool CVQParser::ParseFlash(std::string_view address, std::string_view localPath, CVQDocNode* node,
                           int workerIndex, CVQDoc& doc) {
    const std::string path(localPath);
    CVQSwfUtil movie;
    if (!movie.IsFlashFile(path))
        return ParseBinaryFile(address, localPath, node, workerIndex, doc);
    ShowAnalyzing(doc, workerIndex, address);
    // A movie's addresses are read by the player relative to the page that shows it.
    const std::string from = ReferringAddress(doc, node, address);
    const CVQSettingsCopy settings = CopySettings(doc, from);
    const std::string base = vq::DirectoryUrl(from);
    const bool rewrite = settings.rewrite && settings.flashLinks;
    std::vector<std::string> found;
    const bool ok = movie.ScanFlash(path, found, base, doc, rewrite);
    CVQLinkProcessor links(doc, node, from, base, settings.classifier, m_probe);
    AddLinks(found, links);
    // Converted after the download, as pages are, when the switch asks for it.
    if (settings.flashLinks && !rewrite && !found.empty())
        CVQLinkProcessor::MarkForPass(doc, node);
    doc.TreeNotice(node, VQTreeChange::Changed);
    return ok;
}

bool CVQParser::RewritePage(CVQDocNode* node, CVQDoc& doc) {
    std::optional<CVQOpenedFile> file = OpenForRewrite(node, doc, m_spare);
    if (!file)
        return false;
    const CVQSettingsCopy settings = CopySettings(doc, file->address);
    const CVQLinkTest test(settings.classifier);
    const CVQTagHandlers handlers(test, settings.options);
    CVQPageEdits edits;
    CVQLinkRewriter links(doc, node, file->address, vq::DirectoryUrl(file->address), file->path,
                          CVQLinkRewriter::VQMode::Offline, false, edits);
    CVQTagProcessor tags(handlers, links);
    const std::unique_ptr<CVQByteSource> source = file->Source();
    if (!source)
        return false;
    CVQPageScanner().Scan(*source, tags);
    return file->Apply(edits, file->FolderIn(doc), m_releaser, m_spare);
}

bool CVQParser::RewriteText(CVQDocNode* node, CVQDoc& doc, VQTextKind kind) {
    std::optional<CVQOpenedFile> file = OpenForRewrite(node, doc, m_spare);
    if (!file)
        return false;
    const std::string& path = file->path;
    if (kind != VQTextKind::World && !HoldsCode(*file, {"function", "{"}))
        return true;
    const std::string from =
        kind == VQTextKind::Script ? ReferringAddress(doc, node, file->address) : file->address;
    const CVQSettingsCopy settings = CopySettings(doc, from);
    const CVQLinkTest test(settings.classifier);
    const CVQStringScanner strings(test);
    CVQPageEdits edits;
    const std::string linkedFrom =
        kind == VQTextKind::Script ? ReferringPath(doc, node, path) : path;
    CVQLinkRewriter links(doc, node, from, vq::DirectoryUrl(from), linkedFrom,
                          CVQLinkRewriter::VQMode::Offline, IsJavaFile(node), edits);
    const std::unique_ptr<CVQByteSource> source = file->Source();
    if (!source)
        return false;
    CVQTextFileScanner(strings).Scan(*source, links);
    return file->Apply(edits, file->FolderIn(doc), m_releaser, m_spare);
}

bool CVQParser::RewriteTextFile(CVQDocNode* node, CVQDoc& doc, bool isScript) {
    return RewriteText(node, doc, isScript ? VQTextKind::Script : VQTextKind::StyleSheet);
}

bool CVQParser::RewriteWml(CVQDocNode* node, CVQDoc& doc) {
    std::optional<CVQOpenedFile> file = OpenStored(node);
    if (!file)
        return false;
    const std::string& path = file->path;
    // A VRML world (or a deck that does not load) is rewritten as text.
    if (!CVQWmlUtil::IsWml(path))
        return RewriteText(node, doc, VQTextKind::World);
    const std::string base = vq::DirectoryUrl(file->address);
    return vq::ReplaceStoredFile(doc.CopyFolderOf(path), path, [&](const std::string& temp) {
        return CVQWmlUtil::RewriteWmlLinks(path, temp, base, doc);
    });
}

bool CVQParser::RewriteFlash(CVQDocNode* node, CVQDoc& doc) {
    std::optional<CVQOpenedFile> file = OpenStored(node);
    if (!file)
        return false;
    const std::string from = ReferringAddress(doc, node, file->address);
    if (!CopySettings(doc, from).flashLinks)
        return true;
    CVQSwfUtil movie;
    if (!movie.IsFlashFile(file->path))
        return true;
    std::vector<std::string> found;
    return movie.ScanFlash(file->path, found, vq::DirectoryUrl(from), doc, true);
}

bool CVQParser::MakePrintCopy(CVQDocNode* node, CVQDoc& doc, const std::string& targetFile,
                              bool isFirstPage) {
    std::optional<CVQOpenedFile> file = OpenStored(node);
    if (!file || node->group != vq::kGroupHtml)
        return false;
    const std::string& path = file->path;
    CVQPageEdits edits;
    const CVQSettingsCopy settings = CopySettings(doc, file->address);
    {
        const CVQLinkTest test(settings.classifier);
        const CVQTagHandlers handlers(test, settings.options);
        CVQLinkRewriter links(doc, node, file->address, vq::DirectoryUrl(file->address), path,
                              CVQLinkRewriter::VQMode::Print, false, edits);
        CVQTagProcessor tags(handlers, links);
        const std::unique_ptr<CVQByteSource> source = file->Source();
        if (!source)
            return false;
        CVQPageScanner().Scan(*source, tags);
        if (links.FrameFound())
            return false;
    }
    std::FILE* page = std::fopen(path.c_str(), "rb");
    if (!page)
        return false;
    std::FILE* out = std::fopen(targetFile.c_str(), "wb");
    if (!out) {
        std::fclose(page);
        return false;
    }
    std::string_view head;
    if (settings.pageBreak)
        head = isFirstPage ? "<STYLE>\nP.page { page-break-before: always }\n</STYLE>\n"
                           : "<P CLASS=page>\n";
    bool ok = head.empty() || std::fwrite(head.data(), 1, head.size(), out) == head.size();
    ok = edits.Write(page, out) && ok;
    ok = std::fclose(out) == 0 && ok;
    std::fclose(page);
    return ok;
}

bool CVQParser::ReplaceLink(std::string& tagText, std::string_view oldText,
                            std::string_view newText, bool delimited) {
    return CVQLinkReplace::Replace(tagText, oldText, newText, delimited);
}

bool CVQParser::ExpandAddressTemplate(std::string& address, std::vector<std::string>& list) {
    return CVQAddressTemplate::Expand(address, list);
}

void CVQParser::ProcessLinks(CVQLinkList& list, std::string& base, int row, CVQDocNode* pageNode,
                             CVQDoc& doc) {
    const std::string pageAddress =
        pageNode && !pageNode->Address().empty() ? std::string(pageNode->Address()) : base;
    const CVQSettingsCopy settings = CopySettings(doc, pageAddress);
    CVQLinkProcessor links(doc, pageNode, pageAddress, base, settings.classifier, m_probe);
    links.Links(list, row, CVQTagPlace{});
    base = links.Base();
}
