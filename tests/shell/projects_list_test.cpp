// The projects list: its file read and written, the tree's moves, and the clipboard block.
#include "core/project/doc.h"
#include "desktop/model/project_deletion.h"
#include "desktop/model/projects_clipboard.h"
#include "desktop/model/projects_list.h"
#include "desktop/model/projects_list_file.h"
#include "platform/trash.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <unistd.h>

namespace {

// Joins lines with CRLF endings, the form the writer produces, so expected texts compare byte for
// byte.
std::string Lines(std::initializer_list<std::string_view> lines) {
    std::string out;
    for (std::string_view line : lines)
        out += std::string(line) + "\r\n";
    return out;
}

// Parses the text into a fresh list and returns what writing it back gives, so damaged input shows
// up as whatever was kept.
std::string ReadWrite(std::string_view text) {
    CVQProjectsList list("All Projects");
    vq::ReadProjectsList(text, list);
    return vq::WriteProjectsList(list);
}

// The written form of a list holding only its root; with no root line in the input, the name comes
// from the list itself.
const std::string kBare = Lines({"<ALL_PROJECTS name=\"All Projects\"/>", "</ALL_PROJECTS>"});

TEST(ProjectsListFile, ReadsAndWritesItsGrammarByteForByte) {
    const std::string text = Lines({
        "<ALL_PROJECTS name=\"My sites\"/>",
        "<FOLDER name=\"News\"/>",
        "<PROJECT name=\"Daily\" file=\"/home/ann/news daily.vqp\" status=\"4\"/>",
        "<FOLDER name=\"Empty\"/>",
        "</FOLDER>",
        "<FOLDER name=\"Deeper\"/>",
        "<PROJECT name=\"Ünïcode ✓\" file=\"/home/ann/ü.vqp\" status=\"-3\"/>",
        "</FOLDER>",
        "</FOLDER>",
        "<PROJECT name=\"\" file=\"\" status=\"0\"/>",
        "<PROJECT name=\"Top\" file=\"/t.vqp\" status=\"6\"/>",
        "</ALL_PROJECTS>",
    });
    EXPECT_EQ(ReadWrite(text), text);

    CVQProjectsList list("All Projects");
    vq::ReadProjectsList(text, list);
    // Three top-level entries: News, the unnamed project and Top; Empty and Deeper sit inside
    // News.
    ASSERT_EQ(list.Root().children.size(), 3u);
    const CVQProjectNode& news = *list.Root().children[0];
    EXPECT_TRUE(news.IsFolder());
    // A folder read from the file comes back expanded.
    EXPECT_TRUE(news.expanded);
    EXPECT_EQ(news.children[0]->status, 4);
    EXPECT_EQ(news.children[0]->file, "/home/ann/news daily.vqp");
}

// A damaged file loses the damaged lines and keeps the others where they stood.
TEST(ProjectsListFile, DamagedLinesAreSkipped) {
    // Each case pairs damaged input with the text written after reading it. The expected texts
    // show that a status that is not a number, or does not fit, comes back as 0. Any failure names
    // its case.
    struct {
        const char* what;
        std::string input;
        std::string written;
    } const cases[] = {
        {"empty", "", kBare},
        {"no root line", Lines({"<PROJECT name=\"a\" file=\"/a\" status=\"1\"/>"}), kBare},
        {"binary", std::string("\0\xff<\"\n\n\r\r", 8), kBare},
        {"lines before the root, unknown tags, spaces, LF ends",
         "junk\n<PROJECT name=\"x\" file=\"/x\"/>\n  \t<ALL_PROJECTS name=\"R\"/>  \n<WHAT "
         "name=\"?\"/>\n"
         "\t<PROJECT name=\"a\" file=\"/a\" status=\"2\"/>\t\n</ALL_PROJECTS>\n",
         Lines({"<ALL_PROJECTS name=\"R\"/>", "<PROJECT name=\"a\" file=\"/a\" status=\"2\"/>",
                "</ALL_PROJECTS>"})},
        {"missing quotes and keys, bad status",
         Lines({"<ALL_PROJECTS name=/>", "<PROJECT name=\"a file=\"/a\" status=\"x\"/>",
                "<PROJECT name=\"b\" file=/b status=\"99999999999999\"/>",
                "<PROJECT name=\"c\" file=\"/c\" status=\"99999999999999\"/>", "<FOLDER name=/>"}),
         Lines({"<ALL_PROJECTS name=\"\"/>", "<PROJECT name=\"a file=\" file=\"\" status=\"0\"/>",
                "<PROJECT name=\"b\" file=\"99999999999999\" status=\"0\"/>",
                "<PROJECT name=\"c\" file=\"/c\" status=\"0\"/>", "<FOLDER name=\"\"/>",
                "</FOLDER>", "</ALL_PROJECTS>"})},
        {"a name that holds the other keys",
         Lines({"<ALL_PROJECTS name=\"R\"/>",
                "<PROJECT name=\"file=status=\" file=\"/status=1\" status=\"3\"/>"}),
         Lines({"<ALL_PROJECTS name=\"R\"/>",
                "<PROJECT name=\"file=status=\" file=\"/status=1\" status=\"3\"/>",
                "</ALL_PROJECTS>"})},
        {"an unmatched folder end at the top, an unclosed folder, lines after the end",
         Lines({"<ALL_PROJECTS name=\"R\"/>", "</FOLDER>", "</FOLDER>",
                "<PROJECT name=\"a\" file=\"/a\" status=\"0\"/>", "<FOLDER name=\"F\"/>",
                "<PROJECT name=\"b\" file=\"/b\" status=\"0\"/>", "</ALL_PROJECTS>",
                "<PROJECT name=\"c\" file=\"/c\" status=\"0\"/>"}),
         Lines({"<ALL_PROJECTS name=\"R\"/>", "<PROJECT name=\"a\" file=\"/a\" status=\"0\"/>",
                "<FOLDER name=\"F\"/>", "<PROJECT name=\"b\" file=\"/b\" status=\"0\"/>",
                "</FOLDER>", "</ALL_PROJECTS>"})},
        {"a second root line starts again at the top",
         Lines({"<ALL_PROJECTS name=\"R\"/>", "<FOLDER name=\"F\"/>", "<ALL_PROJECTS name=\"S\"/>",
                "<PROJECT name=\"a\" file=\"/a\" status=\"0\"/>"}),
         Lines({"<ALL_PROJECTS name=\"S\"/>", "<FOLDER name=\"F\"/>", "</FOLDER>",
                "<PROJECT name=\"a\" file=\"/a\" status=\"0\"/>", "</ALL_PROJECTS>"})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadWrite(c.input), c.written) << c.what;
}

// Folders nested deeper than the list keeps lose only their own lines: what they held joins the
// deepest folder kept, and the entries after them stay where they were.
TEST(ProjectsListFile, NestingBeyondTheDepthKeptLosesOnlyTheExtraFolders) {
    // With 100000 nested folders, only kMaxDepth survive. The project "deep" joins the deepest
    // folder kept, and "top" still lands at the root after all the closing lines.
    constexpr int kNested = 100000;
    std::string text = "<ALL_PROJECTS name=\"R\"/>\n";
    for (int i = 0; i < kNested; ++i)
        text += "<FOLDER name=\"f\"/>\n";
    text += "<PROJECT name=\"deep\" file=\"/deep\" status=\"0\"/>\n";
    for (int i = 0; i < kNested; ++i)
        text += "</FOLDER>\n";
    text += "<PROJECT name=\"top\" file=\"/top\" status=\"0\"/>\n";

    CVQProjectsList list("All Projects");
    vq::ReadProjectsList(text, list);
    int depth = 0;
    const CVQProjectNode* node = &list.Root();
    // Follows first children for as long as they are folders; each step is one level of nesting.
    while (!node->children.empty() && node->children.front()->IsFolder()) {
        node = node->children.front().get();
        ++depth;
    }
    EXPECT_EQ(depth, CVQProjectsList::kMaxDepth);
    ASSERT_EQ(node->children.size(), 1u);
    EXPECT_EQ(node->children.front()->name, "deep");
    // The root holds the outer folder and "top": the surplus closing lines neither closed the root
    // nor dropped "top".
    ASSERT_EQ(list.Root().children.size(), 2u);
    EXPECT_EQ(list.Root().children[1]->name, "top");
}

TEST(ProjectsListFile, ValuesThatALineCannotHold) {
    CVQProjectsList list("All Projects");
    // Neither the quote in the name nor the CRLF in the folder name can be written as it is.
    // Reading the written text back shows what each became.
    list.AddProject(list.Root(), "say \"hi\"", "/a.vqp");
    list.AddFolder(list.Root(), "two\r\nlines");
    const std::string text = vq::WriteProjectsList(list);
    CVQProjectsList read("All Projects");
    // The name gets two spaces, because the CR and the LF each become one.
    vq::ReadProjectsList(text, read);
    // A double quote cannot be stored: the name ends there; the file is still found.
    EXPECT_EQ(read.Root().children[0]->name, "say ");
    EXPECT_EQ(read.Root().children[0]->file, "/a.vqp");
    // A line break would end the line: it becomes a space.
    EXPECT_EQ(read.Root().children[1]->name, "two  lines");
}

TEST(ProjectsListFile, SavedAndLoadedFromTheDataFolder) {
    CVQTempDir dir;
    const std::string path = dir.File("data/Velloquin/_VQ_reg_projects.vqpl");
    CVQProjectsList missing("All Projects");
    // Loading a path that does not exist leaves the list bare instead of failing.
    vq::LoadProjectsList(path, missing);
    EXPECT_EQ(vq::WriteProjectsList(missing), kBare);

    CVQProjectsList list("All Projects");
    list.AddProject(list.AddFolder(list.Root(), "F"), "p", "/p.vqp", 1);
    ASSERT_TRUE(vq::SaveProjectsList(path, list));
    CVQProjectsList loaded("All Projects");
    vq::LoadProjectsList(path, loaded);
    EXPECT_EQ(vq::WriteProjectsList(loaded), vq::WriteProjectsList(list));
    // No file named path plus .tmp is left beside the list once the save returns.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

// --- The tree -------------------------------------------------------------------------------

struct Sample {
    // Builds R(A(a1 B(b1)) C(c1 c2)). The pointers let the move cases name nodes as members.
    Sample() {
        a = &list.AddFolder(list.Root(), "A");
        a1 = &list.AddProject(*a, "a1", "/a1.vqp");
        b = &list.AddFolder(*a, "B");
        b1 = &list.AddProject(*b, "b1", "/b1.vqp");
        c = &list.AddFolder(list.Root(), "C");
        c1 = &list.AddProject(*c, "c1", "/c1.vqp");
        c2 = &list.AddProject(*c, "c2", "/c2.vqp");
    }
    std::string Shape() const { return Shape(list.Root()); }
    // Renders a node as its name, followed by its children in parentheses separated by spaces. An
    // empty folder shows as its bare name, as B does once b1 moves out.
    static std::string Shape(const CVQProjectNode& node) {
        std::string out = node.name;
        if (node.children.empty())
            return out;
        out += "(";
        for (const auto& child : node.children)
            out += Shape(*child) + (child == node.children.back() ? "" : " ");
        return out + ")";
    }
    CVQProjectsList list{"R"};
    // Pointers into nodes owned by list; each stays valid only while its node is still held in the
    // tree.
    CVQProjectNode *a, *a1, *b, *b1, *c, *c1, *c2;
};

TEST(ProjectsList, MovesFollowTheDropTarget) {
    // Each case names the moved node and the drop target as pointers to Sample members, and every
    // case gets a fresh Sample. A null target means the root. Dropping c1 on c2 puts it just
    // before c2, where it already was, and Move still reports true.
    struct {
        const char* what;
        CVQProjectNode* Sample::*node;
        CVQProjectNode* Sample::*target;
        bool moved;
        const char* shape;
    } const cases[] = {
        {"a project onto a folder: its first child", &Sample::c2, &Sample::a, true,
         "R(A(c2 a1 B(b1)) C(c1))"},
        {"a folder onto a project in another folder: just before it", &Sample::b, &Sample::c2, true,
         "R(A(a1) C(c1 B(b1) c2))"},
        {"down within its own folder", &Sample::c1, &Sample::c2, true, "R(A(a1 B(b1)) C(c1 c2))"},
        {"onto itself", &Sample::a, &Sample::a, false, "R(A(a1 B(b1)) C(c1 c2))"},
        {"into its own subtree", &Sample::a, &Sample::b1, false, "R(A(a1 B(b1)) C(c1 c2))"},
        {"onto the root", &Sample::b1, nullptr, true, "R(b1 A(a1 B) C(c1 c2))"},
    };
    for (const auto& c : cases) {
        Sample s;
        // The moved node is made current first, so the last check shows that both a move and a
        // refused move keep it current.
        s.list.SetCurrent(s.*c.node);
        CVQProjectNode& target = c.target ? *(s.*c.target) : s.list.Root();
        EXPECT_EQ(s.list.Move(*(s.*c.node), target), c.moved) << c.what;
        EXPECT_EQ(s.Shape(), c.shape) << c.what;
        EXPECT_EQ(s.list.Current(), s.*c.node) << c.what;
    }
}

TEST(ProjectsList, EntriesOfOneFileAreFoundFirstAndRemovedTogether) {
    Sample s;
    CVQProjectNode& twin = s.list.AddProject(*s.c, "twin", "/b1.vqp");
    // Depth first: the entry in A/B comes before the one in C.
    CVQProjectNode& opened = s.list.ProjectOpened("/b1.vqp", "Renamed", nullptr);
    EXPECT_EQ(&opened, s.b1);
    EXPECT_EQ(s.b1->name, "Renamed");
    EXPECT_EQ(twin.name, "twin");
    EXPECT_EQ(s.list.Current(), s.b1);
    // Case matters in a Linux path: another file.
    EXPECT_EQ(s.list.FindProject("/B1.vqp"), nullptr);

    // Both entries for that file go, and the current entry goes with them.
    EXPECT_EQ(s.list.RemoveProjects("/b1.vqp"), 2);
    EXPECT_EQ(s.list.Current(), nullptr);
    EXPECT_EQ(s.Shape(), "R(A(a1 B) C(c1 c2))");
}

TEST(ProjectsList, NewEntriesGoWhereTheSelectionSays) {
    Sample s;
    // With no selection, new entries go to the root. A selected project gives its parent, and a
    // selected folder gives itself.
    EXPECT_EQ(&s.list.InsertionParent(nullptr), &s.list.Root());
    EXPECT_EQ(&s.list.InsertionParent(s.c1), s.c);
    EXPECT_EQ(&s.list.InsertionParent(s.b), s.b);
    // An unlisted file gets a new entry appended to the selected project's folder, with status 0.
    CVQProjectNode& made = s.list.ProjectOpened("/new.vqp", "new", s.a1);
    EXPECT_EQ(made.parent, s.a);
    EXPECT_EQ(s.a->children.back().get(), &made);
    EXPECT_EQ(made.status, 0);
    // A removed folder takes the current entry with it.
    s.list.Detach(*s.a);
    EXPECT_EQ(s.list.Current(), nullptr);
}

TEST(ProjectsList, EachStatusHasItsImage) {
    // A folder shows 0 when collapsed and 1 when expanded. A project shows its status plus 2 for
    // statuses 0 to 6, while 7 and -1 fall back to 2, the same as status 0.
    CVQProjectNode node;
    node.expanded = false;
    EXPECT_EQ(node.Image(), 0);
    node.expanded = true;
    EXPECT_EQ(node.Image(), 1);
    node.type = CVQProjectNode::kProject;
    const int images[] = {2, 3, 4, 5, 6, 7, 8, 2}; // statuses 0 to 7
    for (int status = 0; status < 8; ++status) {
        node.status = status;
        EXPECT_EQ(node.Image(), images[status]) << status;
    }
    node.status = -1;
    EXPECT_EQ(node.Image(), 2);
}

// --- The clipboard --------------------------------------------------------------------------

TEST(ProjectsClipboard, RecordsOfFixedFields) {
    const std::vector<CVQClipProject> projects = {{"News", "/home/ann/news.vqp"}, {"", ""}};
    const std::string block = vq::EncodeClipProjects(projects);
    // A 4-byte count followed by 520 bytes per project: a 260-byte name field, then a 260-byte
    // file field.
    ASSERT_EQ(block.size(), 4u + 520u * 2);
    // The count is stored low byte first, so 2 reads as 02 00 00 00.
    EXPECT_EQ(block.substr(0, 4), std::string("\x02\0\0\0", 4));
    EXPECT_EQ(block.substr(4, 5), std::string("News\0", 5));
    // The file field starts 260 bytes after the name's start.
    EXPECT_EQ(block.substr(4 + 260, 18), "/home/ann/news.vqp");
    EXPECT_EQ(vq::DecodeClipProjects(block), projects);

    // Long values are cut to 258 bytes, never inside a character.
    const std::string longName(300, 'n');
    const std::string longFile = std::string(257, 'f') + "é"; // é spans bytes 257 and 258
    // The 300-byte name comes back as 258 bytes. The 259-byte file comes back whole, while the
    // 260-byte longerFile loses its é entirely and ends at 258 'f' bytes.
    const auto cut = vq::DecodeClipProjects(vq::EncodeClipProjects({{longName, longFile}}));
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].name, std::string(258, 'n'));
    EXPECT_EQ(cut[0].file, std::string(257, 'f') + "é");
    const std::string longerFile = std::string(258, 'f') + "é";
    EXPECT_EQ(vq::DecodeClipProjects(vq::EncodeClipProjects({{"", longerFile}}))[0].file,
              std::string(258, 'f'));
}

TEST(ProjectsClipboard, AForeignBlockGivesTheRecordsItHolds) {
    std::string block = vq::EncodeClipProjects({{"a", "/a"}, {"b", "/b"}});
    block[0] = '\xff'; // claims 255 records
    block[3] = '\x7f';
    // Bytes 0 and 3 make the count far larger than the data, so decoding gives only the two whole
    // records present.
    EXPECT_EQ(vq::DecodeClipProjects(block).size(), 2u);
    // Fewer than 4 bytes hold no count and give nothing.
    EXPECT_TRUE(vq::DecodeClipProjects(block.substr(0, 3)).empty());
    // A partial second record, 100 of its 520 bytes, is dropped.
    EXPECT_EQ(vq::DecodeClipProjects(block.substr(0, 4 + 520 + 100)).size(), 1u);
    std::string unterminated = vq::EncodeClipProjects({{"", ""}});
    // Neither field has a terminator, and the name comes out as all 260 bytes of its field.
    std::fill(unterminated.begin() + 4, unterminated.end(), 'x');
    EXPECT_EQ(vq::DecodeClipProjects(unterminated)[0].name, std::string(260, 'x'));
}

TEST(ProjectsClipboard, APastedCopyTakesTheFirstFreeNumber) {
    std::set<std::string> taken = {"/s/site.vqp", "/s/site_2.vqp"};
    auto exists = [&](const std::string& path) { return taken.count(path) > 0; };
    int n = 0;
    // With site.vqp and site_2.vqp taken, the number reaches 3 and is reported through n.
    EXPECT_EQ(vq::PasteCopyPath("/s/site.vqp", exists, n), "/s/site_3.vqp");
    EXPECT_EQ(n, 3);
    // The dot in the folder name is not taken as an extension, so the suffix goes at the end.
    EXPECT_EQ(vq::PasteCopyPath("/s.d/noext", exists, n), "/s.d/noext_2");
    auto all = [](const std::string&) { return true; };
    // When every candidate exists, the result is empty.
    EXPECT_EQ(vq::PasteCopyPath("/s/site.vqp", all, n), "");
}

// A pasted copy lands on the first name nothing takes: never over a file, never through a link.
TEST(ProjectsClipboard, APastedCopyNeverWritesOverAnything) {
    namespace fs = std::filesystem;
    CVQTempDir dir;
    const std::string site = dir.File("site.vqp");
    std::ofstream(site) << "project";
    std::ofstream(dir.File("site_2.vqp")) << "other";
    // site_3.vqp is a link to a file that does not exist. It still counts as taken, so the copy
    // goes to site_4.vqp and the link's target is never created.
    fs::create_symlink(dir.File("elsewhere.vqp"), dir.File("site_3.vqp"));
    int n = 0;
    EXPECT_EQ(vq::PasteProjectCopy(site, n), dir.File("site_4.vqp"));
    EXPECT_EQ(n, 4);
    std::ifstream copy(dir.File("site_4.vqp"));
    std::string text;
    copy >> text;
    EXPECT_EQ(text, "project");
    EXPECT_FALSE(fs::exists(dir.File("elsewhere.vqp")));
    std::ifstream other(dir.File("site_2.vqp"));
    other >> text;
    EXPECT_EQ(text, "other");
    // A missing source gives an empty path and leaves n at 0.
    EXPECT_EQ(vq::PasteProjectCopy(dir.File("gone.vqp"), n), "");
    EXPECT_EQ(n, 0);
}

// A deleted project packs and saves nothing as it closes, and its own files go to the trash.
TEST(ProjectDeletion, TheProjectsOwnFilesGoToTheTrash) {
    namespace fs = std::filesystem;
    CVQTempDir dir;
    CVQProgramOptions options;
    options.autoSave = false;
    CVQDoc doc(options);
    doc.NewProject();
    doc.EditSettings([&](CVQPrjSettings& s) {
        s.projectDir = dir.File("save") + "/";
        // Encryption is switched on so that the checks after preparation show it switched off.
        s.encryptProjectFiles = true;
    });
    const std::string file = dir.File("site.vqp");
    ASSERT_TRUE(doc.Save(file));
    // Marked modified so the later check shows that preparation clears the flag.
    doc.SetModified();

    const std::vector<std::string> own = vq::PrepareProjectDeletion(doc, false);
    // The project file, its backup and its log, in that order.
    EXPECT_EQ(own, (std::vector<std::string>{file, CVQDoc::BackupPath(file), doc.LogPath()}));
    EXPECT_FALSE(doc.Settings()->encryptProjectFiles);
    EXPECT_FALSE(doc.Settings()->encryptDownloadedFiles);
    EXPECT_FALSE(doc.IsModified());

    // A trash rooted in the temp folder for the current user; trashed files land under its files
    // folder.
    const CVQTrash trash(dir.File("trash"), ::getuid());
    vq::TrashProjectFiles(own, trash); // the backup and the log were never made
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(fs::exists(dir.File("trash/files/site.vqp")));
}

TEST(ProjectsClipboard, PastedTextGivesStartAddresses) {
    EXPECT_EQ(vq::PastedAddresses("example.com\r\n\r\n  https://a.test/x \nftp://f.test\n \n"),
              (std::vector<std::string>{"http://example.com", "https://a.test/x", "ftp://f.test"}));
    std::string many;
    for (int i = 0; i < 150; ++i) {
        many += 'h';
        many += std::to_string(i);
        many += ".test\n";
    }
    // Of 150 lines, at most 100 addresses are kept.
    EXPECT_EQ(vq::PastedAddresses(many).size(), 100u);
}

} // namespace
