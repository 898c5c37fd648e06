// WML decks read, collected and rewritten through their XML document; the XML helper's texts
// and the version file; documents from hostile servers.
#include "core/content/parser.h"
#include "core/content/wml_util.h"
#include "core/content/xml_util.h"
#include "tests/content/content_project.h"
#include "tests/support/test_files.h"

#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using namespace vq::test;
using Links = std::vector<std::string>;

// The folder of this address is the base passed to the extractor below.
constexpr const char* kDeck = "http://o.com/site/deck.wml";

// A deck with the layout a server writes: declaration, DOCTYPE, comments, CR LF, tabs, an
// entity of the DTD and references in texts and values.
std::string Deck(const Links& values) {
    // The five values fill, in document order, the go href, the first card's a href, the img src
    // and the second card's two a hrefs; tests compare whole files, so any change a rewrite made
    // to layout or entities would show.
    return "<?xml version=\"1.0\"?>\r\n"
           "<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.1//EN\" "
           "\"http://www.wapforum.org/DTD/wml_1.1.xml\">\r\n"
           "<!-- menu -->\r\n<wml>\r\n\t<card id=\"one\" title=\"T&amp;C\">\r\n"
           "\t\t<do type=\"accept\"><prev/><go href=\"" +
           values[0] +
           "\"/></do>\r\n"
           "\t\t<p>News &amp; more&nbsp;<a href=\"" +
           values[1] + "\">here</a> <anchor>back<prev/></anchor>\r\n\t\t<img src=\"" + values[2] +
           "\" alt=\"\"/> <a title=\"none\">no link</a></p>\r\n\t</card>\r\n"
           "\t<card id=\"card2\"><p><a href=\"" +
           values[3] + "\">" + "top</a> <a href=\"" + values[4] +
           "\">mail</a></p></card>\r\n</wml>\r\n";
}

// An absolute page, a relative page with a fragment, an image, a bare fragment and a mail address.
const Links kLinks = {"http://o.com/site/news.wml", "page.wml#card2", "pics/logo.wbmp", "#one",
                      "mailto:me@o.com"};

class WmlTest : public ::testing::Test {
protected:
    // Each call overwrites the same file and node, then pins both its timestamps to one second so
    // a later rewrite can be shown to keep them.
    std::string Store(const std::string& bytes) {
        node = p.Stored(p.start, kDeck, bytes, vq::kGroupHtml, 2);
        path = p.PathOf(kDeck);
        const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
        return path;
    }
    long ModifiedTime() const {
        struct stat status {};
        ::stat(path.c_str(), &status);
        return status.st_mtim.tv_sec;
    }

    CVQContentProject p;
    CVQDocNode* node = nullptr;
    std::string path;
};

// Only a root element named wml, in any case, makes a deck; a missing or empty path also gives
// false.
TEST_F(WmlTest, ADeckIsKnownByItsFirstElement) {
    const struct {
        const char* name;
        std::string text;
        bool deck;
    } cases[] = {
        {"a deck", Deck(kLinks), true},
        {"written in capitals", "<WML><CARD/></WML>", true},
        {"an XML page", "<?xml version=\"1.0\"?><html><body/></html>", false},
        {"not well-formed", "<wml><card></wml>", false},
        {"no element at all", "<?xml version=\"1.0\"?>", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CVQWmlUtil::IsWml(Store(c.text)), c.deck) << c.name;
    EXPECT_FALSE(CVQWmlUtil::IsWml(p.dir.File("missing.wml")));
    EXPECT_FALSE(CVQWmlUtil::IsWml(""));
}

// Without rewriting, links come back exactly as written; a root other than wml returns false.
TEST_F(WmlTest, LinksAreTheValuesOfGoAnchorAndImageElements) {
    Links found;
    ASSERT_TRUE(
        CVQWmlUtil::ExtractWml(Store(Deck(kLinks)), found, "http://o.com/site/", p.doc, false));
    EXPECT_EQ(found, kLinks); // nested three deep, in document order; "anchor" gives none
    Links none;
    EXPECT_FALSE(
        CVQWmlUtil::ExtractWml(Store("<html/>"), none, "http://o.com/site/", p.doc, false));
}

// Rewriting gives both pages the .htm name of the copy, the absolute one made local, and leaves
// image, fragment and mail values alone, while declaration, DOCTYPE, comments, CR LF and entities
// stay byte for byte.
TEST_F(WmlTest, RewritingKeepsTheDeckAsItWasBesidesItsLinks) {
    const std::string before = Deck(kLinks);
    Links found;
    ASSERT_TRUE(CVQWmlUtil::ExtractWml(Store(before), found, "http://o.com/site/", p.doc, true));
    EXPECT_EQ(found, kLinks);
    // Stored in the top folder of the copy: relative links stay as they are (the image whether
    // or not it is there), a fragment stays behind its file and alone, a mail address stays.
    EXPECT_EQ(ReadFile(path), Deck({"news.wml.htm", "page.wml.htm#card2", "pics/logo.wbmp", "#one",
                                    "mailto:me@o.com"}));
    EXPECT_EQ(ModifiedTime(), 1000000000);

    // A deck without links, or with an "a" element that has none, is not written again.
    for (const char* text : {"<wml><card><p>text</p></card></wml>",
                             "<wml><card><a title='x'>no link</a></card></wml>"}) {
        Store(text);
        // The inode is taken before extraction; equal inodes and unchanged content show no
        // replacement file was written.
        struct stat status {};
        ::stat(path.c_str(), &status);
        ASSERT_TRUE(CVQWmlUtil::ExtractWml(path, found, "http://o.com/site/", p.doc, true));
        struct stat after {};
        ::stat(path.c_str(), &after);
        EXPECT_EQ(after.st_ino, status.st_ino) << text;
        EXPECT_EQ(ReadFile(path), text);
    }
}

// With conversion during download off, parsing only reads: the three http links become children
// resolved against the deck, fragment dropped and mail address skipped, and the file stays as
// stored until RewriteWml runs.
TEST_F(WmlTest, TheParserAndTheConversionPassUseTheDeck) {
    p.doc.EditSettings([&](CVQPrjSettings& s) { s.convertWhenDwnld = 0; });
    CVQParser parser;
    Store(Deck(kLinks));
    ASSERT_TRUE(parser.ParseFile(kDeck, path, node, 0, p.doc));
    EXPECT_EQ(p.ChildAddresses(node),
              (Links{"http://o.com/site/news.wml", "http://o.com/site/page.wml",
                     "http://o.com/site/pics/logo.wbmp"}));
    EXPECT_EQ(ReadFile(path), Deck(kLinks));

    ASSERT_TRUE(parser.RewriteWml(node, p.doc));
    EXPECT_EQ(ReadFile(path), Deck({"news.wml.htm", "page.wml.htm#card2", "pics/logo.wbmp", "#one",
                                    "mailto:me@o.com"}));
    EXPECT_EQ(ModifiedTime(), 1000000000);

    // A well-formed page that is no deck is read as text, and the pass leaves it alone.
    CVQDocNode* page =
        p.Stored(p.start, "http://o.com/site/x.wml",
                 "<html><body><a href=\"t.htm\">t</a></body></html>", vq::kGroupHtml, 2);
    // A .wml name alone does not make a deck: the html content is parsed as a page.
    ASSERT_TRUE(parser.ParseFile("http://o.com/site/x.wml", p.PathOf("http://o.com/site/x.wml"),
                                 page, 0, p.doc));
    EXPECT_EQ(p.ChildAddresses(page), Links{"http://o.com/site/t.htm"});
}

// Only the first product is read: its features have entities decoded, the later of the two
// download elements wins whatever their case, and CDATA and blanks are stripped from the
// alternative; outputs start as "stale" to show they are overwritten.
TEST(XmlUtil, VersionFile) {
    CVQTempDir dir;
    const std::string path = dir.File("vq_pocketpc_version.xml");
    WriteFile(path, "<?xml version=\"1.0\"?>\n<versions>\n"
                    "<product version=\"5.1\">\n"
                    "  <features>Faster &amp; smaller</features>\n"
                    "  <download url=\"http://k.com/old.exe\"/>\n"
                    "  <DOWNLOAD url=\"http://k.com/new.exe\"/>\n"
                    "  <alternative>  <![CDATA[http://k.com/alt.htm]]>  </alternative>\n"
                    "</product>\n<product version=\"9.9\"><features>no</features></product>\n"
                    "</versions>\n");
    CVQXmlUtil xml;
    std::string version, features, download = "stale", alternative = "stale";
    ASSERT_TRUE(xml.ReadVersionFile(path, version, features, download, alternative));
    EXPECT_EQ(version, "5.1");
    EXPECT_EQ(features, "Faster & smaller");
    EXPECT_EQ(download, "http://k.com/new.exe");
    EXPECT_EQ(alternative, "http://k.com/alt.htm");

    // The markers written as text are taken off too; blanks around the address go.
    WriteFile(path, "<product version='1'><alternative> &lt;![CDATA[http://k.com/a]]&gt; "
                    "</alternative></product>");
    version.clear();
    ASSERT_TRUE(xml.ReadVersionFile(path, version, features, download, alternative));
    EXPECT_EQ(alternative, "http://k.com/a");
    // A product without a download element clears the earlier value; a root with no product, and a
    // missing file, return false.
    EXPECT_EQ(download, "");

    WriteFile(path, "<other/>");
    version.clear();
    EXPECT_FALSE(xml.ReadVersionFile(path, version, features, download, alternative));
    EXPECT_FALSE(
        xml.ReadVersionFile(dir.File("missing.xml"), version, features, download, alternative));
}

// Names stop at 255 characters, attribute values at 10239, and NodeText at one less than the size
// asked for; with room, the reference &#x41; is decoded. Attribute names match in any case.
TEST(XmlUtil, TextsAreCutToTheirBuffers) {
    CVQTempDir dir;
    const std::string path = dir.File("long.xml");
    const std::string name(300, 'n');
    const std::string value(20000, 'v');
    WriteFile(path, "<" + name + " a=\"" + value + "\">" + std::string(3000, 't') + "&#x41;</" +
                        name + ">");
    CVQXmlUtil xml;
    ASSERT_TRUE(xml.Load(path));
    const CVQXmlUtil::Node element = CVQXmlUtil::FirstElementChild(xml.Root());
    EXPECT_EQ(CVQXmlUtil::NodeName(element), std::string(255, 'n'));
    std::string read;
    ASSERT_TRUE(CVQXmlUtil::GetAttribute(element, "A", read));
    EXPECT_EQ(read, std::string(10239, 'v'));
    EXPECT_EQ(CVQXmlUtil::NodeText(element, 1040), std::string(1039, 't'));
    EXPECT_EQ(CVQXmlUtil::NodeText(element, 4000), std::string(3000, 't') + "A");
    EXPECT_FALSE(CVQXmlUtil::GetAttribute(element, "b", read));
}

// References stay unexpanded, the secret file's text never reaches the rewritten deck, the deeply
// nested and oversized inputs are not decks, and all of it must finish within a minute.
TEST(XmlUtil, HostileDocumentsStayHarmless) {
    CVQTempDir dir;
    const std::string secret = dir.File("secret.txt");
    WriteFile(secret, "TOP-SECRET");
    std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE wml [\n<!ENTITY l0 \"lol\">\n";
    // Each entity lN is ten references to l(N-1), so l9 would expand to ten to the ninth copies of
    // "lol".
    for (int i = 1; i < 10; ++i)
        laughs += "<!ENTITY l" + std::to_string(i) + " \"" + [&] {
            std::string ten;
            for (int j = 0; j < 10; ++j)
                ten += "&l" + std::to_string(i - 1) + ";";
            return ten;
        }() + "\">\n";
    laughs += "]>\n<wml><card><p>&l9;</p><a href=\"&l9;.wml\">x</a></card></wml>";
    const std::string external =
        "<?xml version=\"1.0\"?><!DOCTYPE wml [<!ENTITY x SYSTEM \"file://" + secret +
        "\">]><wml><card><p>&x;</p><go href=\"&x;\"/></card></wml>";
    std::string deep;
    for (int i = 0; i < 200000; ++i)
        deep += "<a>";
    std::string huge =
        "<wml><card>" + std::string(CVQXmlUtil::kMaxDocumentBytes, ' ') + "</card></wml>";

    const auto start = std::chrono::steady_clock::now();
    const std::string path = dir.File("hostile.wml");
    // Entities of the document are never expanded: their references stay as written.
    WriteFile(path, laughs);
    Links found;
    ASSERT_TRUE(
        CVQWmlUtil::ExtractWml(path, found, "http://o.com/", CVQContentProject().doc, true));
    EXPECT_EQ(found, Links{"&l9;.wml"});
    WriteFile(path, external);
    found.clear();
    ASSERT_TRUE(
        CVQWmlUtil::ExtractWml(path, found, "http://o.com/", CVQContentProject().doc, false));
    EXPECT_EQ(found, Links{"&x;"});
    EXPECT_EQ(ReadFile(path).find("TOP-SECRET"), std::string::npos);
    // Nesting without end, and a file above the limit, do not load as a deck.
    WriteFile(path, deep);
    EXPECT_FALSE(CVQWmlUtil::IsWml(path));
    WriteFile(path, "<wml>" + deep);
    EXPECT_FALSE(CVQWmlUtil::IsWml(path));
    WriteFile(path, huge);
    EXPECT_FALSE(CVQWmlUtil::IsWml(path));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60)) << "no blow-up";
}

} // namespace
