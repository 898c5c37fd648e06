// Any file taken for a WML deck is read (and rewritten) without harm, and every node the parser
// makes of its links stands for a file inside the save directory.
#include "core/content/parser.h"
#include "core/content/xml_util.h"
#include "core/project/doc.h"
#include "tests/fuzz/fuzz_project.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static CVQFuzzProject project("wml", "deck.wml");
    if (!project.WriteInput(data, size))
        return 0;
    CVQDocTree& tree = project.doc.Tree();
    CVQDocNode* root = tree.CreateRoot("fuzz");
    tree.RebuildIndex();
    CVQDocNode* deck = tree.AddPage(root);
    tree.SetAddress(deck, "http://h.com/a/deck.wml");
    tree.SetLocalPath(deck, project.file);
    deck->group = 1;
    deck->contentClass = 2;
    deck->status = kStatusDownloaded;
    // Rewritten while read (the default), then once more as the conversion pass does.
    CVQParser parser;
    parser.ParseFile("http://h.com/a/deck.wml", project.file, deck, 0, project.doc);
    parser.RewriteWml(deck, project.doc);
    tree.WalkPreOrder(deck, [&](CVQDocNode& node) {
        if (&node != deck && !node.LocalPath().starts_with(project.saveDir))
            std::abort();
        return true;
    });
    // The version file's reader over the same bytes.
    CVQXmlUtil xml;
    std::string version, features, download, alternative;
    xml.ReadVersionFile(project.file, version, features, download, alternative);
    return 0;
}
