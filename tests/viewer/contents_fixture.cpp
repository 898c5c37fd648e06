/*
 * Builds contents files byte by byte with little-endian numbers. The file starts with a
 * length-counted header text. Each node then gets a one-byte kind, a two-byte group, a one-byte
 * status and three counted texts: title, an address made from the title, and local path. Five
 * four-byte indices follow: its own, previous sibling, next sibling, parent and first child, with
 * -1 where there is none. WriteContentsFile derives the sibling and child links from the parents
 * alone; WriteProject writes a fixed six-node project plus the files its records name.
 */
#include "tests/viewer/contents_fixture.h"

#include <cstdint>
#include <filesystem>
#include <fstream>

namespace {

void U8(std::string& out, int v) {
    out += static_cast<char>(v & 0xFF);
}

void U32(std::string& out, std::int64_t v) {
    for (int i = 0; i < 4; ++i)
        U8(out, static_cast<int>(v >> (8 * i)));
}

// A four-byte length followed by the text's bytes, with no terminator.
void Counted(std::string& out, const std::string& text) {
    U32(out, static_cast<std::int64_t>(text.size()));
    out += text;
}

} // namespace

void WriteFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

void WriteContentsFile(const std::string& path, const std::vector<CVQFixtureNode>& nodes) {
    const int n = static_cast<int>(nodes.size());
    std::vector<int> firstChild(nodes.size(), -1), next(nodes.size(), -1), prev(nodes.size(), -1);
    std::vector<int> lastChild(nodes.size(), -1);
    // Node 0 is the root and has no parent. Children are chained in list order through lastChild.
    // For the parents -1, 0, 1, 1, 0, 0, the root's first child is 1 with next links 1 → 4 → 5,
    // and node 1's children are 2 and 3.
    for (int i = 1; i < n; ++i) {
        const int parent = nodes[static_cast<std::size_t>(i)].parent;
        if (parent < 0)
            continue;
        const int last = lastChild[static_cast<std::size_t>(parent)];
        if (last < 0) {
            firstChild[static_cast<std::size_t>(parent)] = i;
        } else {
            next[static_cast<std::size_t>(last)] = i;
            prev[static_cast<std::size_t>(i)] = last;
        }
        lastChild[static_cast<std::size_t>(parent)] = i;
    }
    std::string bytes;
    Counted(bytes, "Velloquin Contents File v1.0");
    for (int i = 0; i < n; ++i) {
        const CVQFixtureNode& node = nodes[static_cast<std::size_t>(i)];
        U8(bytes, node.kind);
        U8(bytes, node.group);
        U8(bytes, node.group >> 8);
        U8(bytes, node.status);
        Counted(bytes, node.title);
        Counted(bytes, "http://example.org/" + node.title);
        Counted(bytes, node.localPath);
        U32(bytes, i);
        U32(bytes, prev[static_cast<std::size_t>(i)]);
        U32(bytes, next[static_cast<std::size_t>(i)]);
        U32(bytes, node.parent);
        U32(bytes, firstChild[static_cast<std::size_t>(i)]);
    }
    WriteFile(path, bytes);
}

std::string WriteProject(const std::string& folder, const std::string& name,
                         const std::string& title) {
    const std::string files = folder + "/" + name + "/";
    // "Missing" has status 3 and no local path, and no file is written for it. index.html links to
    // "a%20b.html", the escaped name of "a b.html".
    const std::vector<CVQFixtureNode> nodes = {
        {1, 0, 0, title, "", -1},
        {2, 1, 2, "Home", name + "\\index.html", 0},
        {2, 1, 2, "Spaced page", name + "\\a b.html", 1},
        {3, 2, 2, "Logo", name + "\\img\\logo.png", 1},
        {2, 1, 3, "Missing", "", 0},
        {2, 1, 2, "Guide", name + "\\docs\\guide.html", 0},
    };
    WriteContentsFile(folder + "/" + name + ".vqx", nodes);
    WriteFile(files + "index.html",
              "<html><title>Home</title><a href=\"a%20b.html\">a b</a></html>");
    WriteFile(files + "a b.html", "<html><title>Spaced</title></html>");
    WriteFile(files + "img/logo.png", "png");
    WriteFile(files + "docs/guide.html", "<html><title>Guide</title></html>");
    return folder + "/" + name + ".vqx";
}
