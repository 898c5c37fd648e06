// Building the print file page by page.
#include "core/content/print_file.h"

#include "core/address/text_util.h"
#include "core/content/parser.h"
#include "core/project/doc.h"
#include "core/project/file_class.h"

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <stdlib.h>
#include <unistd.h>

namespace {

// Printed pages are downloaded nodes of the HTML group with content class 0 whose stored file's
// extension is not "css" in any letter case; pages with frames are dropped later, when
// MakePrintCopy returns false.
bool IsPrintedPage(const CVQDocNode& node) {
    return node.status == kStatusDownloaded && node.group == vq::kGroupHtml &&
           node.contentClass == 0 &&
           !vq::EqualsIgnoreCase(vq::PathExtension(node.LocalPath()), "css");
}

// Empty text counts as written without a call; otherwise true only when every byte was written.
bool Put(std::FILE* out, std::string_view text) {
    return text.empty() || std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

bool AppendFile(std::FILE* out, const std::string& path) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in)
        return false;
    char buffer[64 * 1024];
    bool ok = true;
    // The loop ends at end of file or on a read error alike, and a failed write clears ok but
    // copying still runs to the end.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
        ok = std::fwrite(buffer, 1, n, out) == n && ok;
    std::fclose(in);
    return ok;
}

// A new empty file in the system's temporary folder.
std::string TemporaryFile() {
    std::error_code ec;
    // When the temporary folder is unknown, the error overload yields an empty path, so the file
    // is made as "vqXXXXXX" in the current directory.
    std::string path = (std::filesystem::temp_directory_path(ec) / "vqXXXXXX").string();
    const int fd = ::mkstemp(path.data());
    if (fd < 0)
        return {};
    ::close(fd);
    return path;
}

} // namespace

bool CVQPrintFile::Build(CVQParser& parser, CVQDoc& doc, CVQDocNode* branch,
                         const std::string& printFile, const std::function<bool()>& keepGoing) {
    // Opened for appending, so an existing print file grows and is not replaced.
    std::FILE* out = std::fopen(printFile.c_str(), "ab");
    if (!out)
        return false;
    bool ok = Put(out, "<HTML>\n");
    if (doc.Settings()->trPrExtBr != 0)
        ok = Put(out, "<BODY onload=\"window.print();\">\n</BODY>\n") && ok;
    ok = Put(out, "<TABLE>\n") && ok;
    // Without a temporary file the loop never runs, yet the table's frame is still written.
    const std::string copy = TemporaryFile();
    bool first = true;
    CVQDocNode* start = branch ? branch : doc.Tree().Root();
    for (CVQDocNode* node = start; node && !copy.empty();
         node = CVQDocTree::NextPreOrder(node, start)) {
        // first stays true until MakePrintCopy succeeds, so the page-break style goes with the
        // first page actually printed.
        if (!IsPrintedPage(*node) || !parser.MakePrintCopy(node, doc, copy, first))
            continue;
        first = false;
        ok = Put(out, "\n<TR>\n<TD>\n\n") && ok;
        ok = AppendFile(out, copy) && ok;
        ok = Put(out, "\n</TD>\n</TR>\n\n") && ok;
        // keepGoing is asked only after a printed page, never after a skipped node.
        if (keepGoing && !keepGoing())
            break;
    }
    if (!copy.empty())
        ::unlink(copy.c_str());
    ok = Put(out, "</TABLE>\n</HTML>") && ok;
    // Closing flushes the buffered writes, so a failed flush also makes the result false.
    return std::fclose(out) == 0 && ok;
}
