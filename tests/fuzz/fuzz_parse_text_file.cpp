// Any style sheet or script scans to its end with every link inside the file, and the parser
// makes nodes of them that stand for files inside the save directory.
#include "core/content/byte_source.h"
#include "core/content/link_test.h"
#include "core/content/parser.h"
#include "core/content/string_scanner.h"
#include "core/content/text_file_scanner.h"
#include "core/project/doc.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Gets each batch of links the scanner reports and aborts when a link does not lie inside the
// m_size bytes of text, or when its text is not exactly length characters long.
class CVQCheckingSink : public CVQLinkSink {
public:
    explicit CVQCheckingSink(std::size_t size) : m_size(size) {}

    void Links(CVQLinkList& links, int, const CVQTagPlace&) override {
        // The check is offset <= size and then length <= size - offset, so offset + length cannot
        // overflow. For example, with size 10, offset 8 and length 3, 3 > 10 - 8 = 2, so it
        // aborts.
        for (const CVQFoundLink& link : links)
            if (link.offset > m_size || link.length > m_size - link.offset ||
                link.text.size() != link.length)
                std::abort();
    }

private:
    std::size_t m_size;
};

// Built once per process because it is static below. The project directory is the "save" subfolder
// of a temporary folder named by the process id, and every input is written to file.css beside it.
// The destructor removes the whole folder at process exit.
struct CVQFuzzProject {
    CVQFuzzProject()
        : dir(std::filesystem::temp_directory_path() /
              ("vq_fuzz_text_" + std::to_string(getpid()))),
          doc(options) {
        std::filesystem::create_directories(dir);
        doc.EditSettings([&](CVQPrjSettings& s) { s.projectDir = (dir / "save").string() + "/"; });
        doc.ExpandSaveDirectory(false);
        // The page and sheet addresses set for each input lie under this start address.
        doc.SetStartDirUrl("http://h.com/a/");
        // Read only after the settings and the expansion above, so it is the prefix that the node
        // check compares against.
        saveDir = doc.SaveDirInUse();
        file = (dir / "file.css").string();
    }
    ~CVQFuzzProject() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    std::filesystem::path dir;
    CVQProgramOptions options;
    CVQDoc doc;
    std::string saveDir;
    std::string file;
};

} // namespace

// Each input is checked twice. First the text scanner runs on the bytes with NULs removed, and the
// sink checks the link bounds. Then the raw bytes go through the full parser into a new tree, and
// every node it adds below the sheet must lie in the save directory.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The scanner chain is built once from default settings and reused for every input.
    static const CVQPrjSettings settings;
    static const CVQFileClassifier classifier(settings);
    static const CVQLinkTest test(classifier);
    static const CVQStringScanner strings(test);
    static CVQFuzzProject project;
    std::string text(reinterpret_cast<const char*>(data), size);
    // The sink's limit is the length after removal: for example, "a\0b" scans as "ab" with size 2.
    std::erase(text, '\0');
    CVQCheckingSink sink(text.size());
    const auto source = CVQByteSource::FromText(text);
    CVQTextFileScanner(strings).Scan(*source, sink);

    // The file gets the original bytes, NULs included, unlike the scanned text.
    std::FILE* file = std::fopen(project.file.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    CVQDocTree& tree = project.doc.Tree();
    CVQDocNode* root = tree.CreateRoot("fuzz");
    tree.RebuildIndex(); // as during a download
    CVQDocNode* page = tree.AddPage(root);
    tree.SetAddress(page, "http://h.com/a/p.htm");
    page->level = 0;
    page->dirPosition = 0;
    CVQDocNode* sheet = tree.AddPage(page);
    tree.SetAddress(sheet, "http://h.com/a/css/s.css");
    sheet->level = 0;
    sheet->dirPosition = 1;
    // The parity of size picks the last argument, so odd-length and even-length inputs take the
    // two modes in turn. A false return aborts, because any bytes must parse.
    CVQParser parser;
    // As a style sheet and as a script of the page.
    if (!parser.ParseTextFile("http://h.com/a/css/s.css", project.file, sheet, 0, project.doc,
                              (size & 1) != 0))
        std::abort();
    // The sheet itself is skipped. Every node the parser made below it must have a local path that
    // starts with saveDir.
    tree.WalkPreOrder(sheet, [&](CVQDocNode& node) {
        if (&node != sheet && !node.LocalPath().starts_with(project.saveDir))
            std::abort();
        return true;
    });
    return 0;
}
