// The parser of one download worker: reads a stored page, style sheet, script or class file
// for the addresses it refers to and adds every new one to the project's contents tree.
#pragma once

#include "core/content/found_link.h"
#include "core/content/link_processor.h"

#include <string>
#include <string_view>
#include <vector>

class CVQDoc;
class CVQDocNode;
class CVQFileReleaser;
class CVQInet;
class CVQKeptDirectory;
class CVQProbeAnswers;
class CVQSpareFile;

class CVQParser {
public:
    CVQParser() = default;
    virtual ~CVQParser() = default;
    CVQParser(const CVQParser&) = delete;
    CVQParser& operator=(const CVQParser&) = delete;

    // The server question for links whose extension tells nothing; without one such links make
    // nodes of group 0.
    void SetContentProbe(CVQContentProbe probe) { m_probe = std::move(probe); }
    const CVQContentProbe& ContentProbe() const { return m_probe; }
    // The worker's own client asks it (ProbeContentKind); client must outlive the parser. With
    // answers, an address is asked once for all parsers that share them.
    void UseClient(CVQInet& client, CVQProbeAnswers* answers = nullptr);

    // The entry after a file was stored: chooses the reader by the node's group and content
    // class and by the stored file's extension. False when the file cannot be read. Nothing is
    // read once the tree holds its maximum of nodes. storedCopy: the file was not fetched now
    // but kept from an earlier run, so its links may be the converted ones (see
    // CVQLinkProcessor::ReadStoredCopy). received, when given, holds the whole stored file as
    // its transfer wrote it (a page is then read from it, and it is moved from).
    bool ParseFile(std::string_view address, std::string_view localPath, CVQDocNode* node,
                   int workerIndex, CVQDoc& doc, bool storedCopy = false,
                   std::string* received = nullptr);

    // The largest file read into memory at once; a received page kept for the parser is not
    // larger.
    static std::size_t InMemoryLimit();

    // An HTML page; relative links start from the page's directory (or its BASE).
    bool ParsePage(std::string_view address, std::string_view localPath, CVQDocNode* node,
                   int workerIndex, CVQDoc& doc, bool storedCopy = false,
                   std::string* received = nullptr);
    // A style sheet (links relative to its own directory) or a script (relative to the page
    // that uses it, the node's parent).
    bool ParseTextFile(std::string_view address, std::string_view localPath, CVQDocNode* node,
                       int workerIndex, CVQDoc& doc, bool isScript, bool storedCopy = false);
    // A compiled Java class; links relative as for a script.
    bool ParseBinaryFile(std::string_view address, std::string_view localPath, CVQDocNode* node,
                         int workerIndex, CVQDoc& doc);
    // A WML deck, read as an XML document and rewritten through it during the download; a
    // file that does not load as a deck (a VRML world, damaged XML) is scanned as text.
    bool ParseWml(std::string_view address, std::string_view localPath, CVQDocNode* node,
                  int workerIndex, CVQDoc& doc, bool storedCopy = false);
    // A Flash movie: its links are relative to the page that shows it (the node's parent), and
    // it is rewritten during the download when "Convert links inside Flash (.swf) files" is on.
    // A file that is not a movie is scanned like a class file.
    bool ParseFlash(std::string_view address, std::string_view localPath, CVQDocNode* node,
                    int workerIndex, CVQDoc& doc);

    // --- Rewriting stored files (the conversion pass, the print file) -------------------
    // Each rewrites the node's stored file in place, replacing every link that the project's
    // link converter changes and nothing else; a file without such a link is not touched.
    // False when the node has no stored file or it cannot be read or written.
    //
    // An HTML page (group 1, content class 0, not a style sheet); a BASE tag becomes a comment.
    bool RewritePage(CVQDocNode* node, CVQDoc& doc);
    // A style sheet (links relative to its own directory) or a script (to the page that uses
    // it). A file holding neither "function" nor "{" in its first 1000 lines stays as it is.
    bool RewriteTextFile(CVQDocNode* node, CVQDoc& doc, bool isScript);
    // A WML deck, through its XML document; any other file of that kind stays as it is.
    bool RewriteWml(CVQDocNode* node, CVQDoc& doc);
    // A Flash movie, when "Convert links inside Flash (.swf) files" is on; see CVQSwfUtil.
    bool RewriteFlash(CVQDocNode* node, CVQDoc& doc);
    // Writes the page (group 1) to targetFile with its links as "file://" addresses of the
    // stored files; with VQ_PAGEBREAK, after the page-break style (first page) or a page-break
    // paragraph. False for a page with frames, which cannot be printed.
    bool MakePrintCopy(CVQDocNode* node, CVQDoc& doc, const std::string& targetFile,
                       bool isFirstPage);
    // Replaces the link oldText where it stands as a whole value in tagText; see
    // CVQLinkReplace.
    static bool ReplaceLink(std::string& tagText, std::string_view oldText,
                            std::string_view newText, bool delimited);
    // Where the rewrites hand the old files of the pages they replace (see CVQFileReleaser);
    // without one they are let go at once.
    void ReleaseOldFilesTo(CVQFileReleaser* releaser) { m_releaser = releaser; }
    // The spare file the rewrites recycle the old files of the pages in (see CVQSpareFile), one
    // per thread; without one they are let go.
    void RecycleOldFilesIn(CVQSpareFile* spare) { m_spare = spare; }
    // The download's workers: a page this parser reads right after its transfer is rewritten
    // in its own file (see vq::OverwriteFreshPage), not replaced by a new one, reached through
    // the worker's kept directory when given.
    void OverwriteFreshPages(bool on, CVQKeptDirectory* kept = nullptr) {
        m_overwriteFresh = on;
        m_kept = kept;
    }

    // Expands the templates of a start address ("page{:1-3}.htm"); see CVQAddressTemplate.
    static bool ExpandAddressTemplate(std::string& address, std::vector<std::string>& list);

    // Turns one list of links (of tag row, or kRowNone) found in pageNode's file into nodes.
    // base is the directory relative links start from; a BASE row changes it.
    void ProcessLinks(CVQLinkList& list, std::string& base, int row, CVQDocNode* pageNode,
                      CVQDoc& doc);

private:
    enum class VQTextKind { StyleSheet, Script, World };
    bool RewriteText(CVQDocNode* node, CVQDoc& doc, VQTextKind kind);

    CVQContentProbe m_probe;
    CVQFileReleaser* m_releaser = nullptr;
    CVQSpareFile* m_spare = nullptr;
    bool m_overwriteFresh = false;
    CVQKeptDirectory* m_kept = nullptr;
};
