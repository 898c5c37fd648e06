// A small site copied from a loopback server by the engine and converted, then browsed offline.
#include "core/engine/conversion.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/offline_check.h"
#include "tests/support/swf_builder.h"
#include "tests/support/test_files.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <set>

namespace {

// The offline walk of a project's copy; links to the server count only for stored files.
CVQOfflineCheck CheckOf(const CVQDoc& doc) {
    CVQOfflineCheck check;
    check.storedFileOf = [&doc](std::string_view address) -> std::optional<std::string> {
        const CVQDocNode* node = doc.Tree().FindByAddress(address);
        if (!node || node->status != kStatusDownloaded)
            return std::nullopt;
        return std::string(node->LocalPath());
    };
    return check;
}

// The site is copied by the engine with the program's conversion installed, as the front ends run
// it, then walked as a browser would read it.
class OfflineCopyTest : public EngineTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_server.Start());
        ASSERT_TRUE(far.Start());
        const std::string self = m_server.Url("/site/");
        const std::string elsewhere = "http://localhost:" + std::to_string(far.Port());
        const auto page = [this](const std::string& path, const std::string& body) {
            Serve(path, "<html><body>" + body + "</body></html>");
        };
        page("/site/index.html",
             "<link rel=\"stylesheet\" href=\"/site/css/site.css\">"
             "<script src=\"js/menu.js\"></script>\n"
             "<a href=\"about.html#team\">About</a>\r\n"
             "<a href=\"" +
                 self +
                 "docs/guide.html\">Guide</a>\n"
                 "<a href=\"docs/\">Docs</a> <a href=\"a%20b.html\">Blank</a>\n"
                 "<a href=\"100%25.html\">Percent</a> <a href=\"page.php?id=3\">Query</a>\n"
                 "<a href=\"#top\">Top</a> <a href=\"mailto:x@example.com\">Mail</a>\n"
                 "<img src=\"img/logo.png\"> <a href=\"" +
                 elsewhere + "/far.html\">Far</a>");
        page("/site/about.html", "<a name=\"team\"></a><a href=\"index.html\">Home</a>"
                                 "<img src=\"/site/img/logo.png\">");
        page("/site/docs/guide.html",
             "<base href=\"" + self +
                 "\">"
                 "<a href=\"about.html\">About</a><img src=\"img/logo.png\">");
        page("/site/docs/", "<a href=\"guide.html\">Guide</a> <a href=\"../index.html\">Home</a>");
        page("/site/a b.html", "<a href=\"index.html\">Home</a>");
        page("/site/100%.html", "<a href=\"a%20b.html\">Blank</a>");
        page("/site/page.php", "<a href=\"" + self + "index.html\">Home</a>");
        Serve("/site/css/site.css",
              "@import \"print.css\";\nbody { background: url(../img/bg.png) }\n", "text/css");
        Serve("/site/css/print.css", "p { color: black }\n", "text/css");
        Serve("/site/js/menu.js", "function go() { location = \"about.html\"; }\n",
              "application/javascript");
        Serve("/site/img/logo.png", "PNG", "image/png");
        Serve("/site/img/bg.png", "PNG", "image/png");
        far.Content("/far.html", "<html><body>far</body></html>", "text/html");

        m_doc.EditSettings(
            [&](CVQPrjSettings& s) { s.startUrl = {m_server.Url("/site/index.html")}; });
        m_conversion.Install(*m_engine);
    }

    // Copies the site and walks the copy; LeftOnline problems count only for stored files.
    std::vector<CVQOfflineProblem> CopyAndCheck(CVQOfflineCheck::Totals& totals) {
        Run();
        return CheckOf(m_doc).Run(m_doc.SaveDirInUse(), &totals);
    }

    CVQTestHttpServer far;
    CVQConversion m_conversion{m_doc};
};

std::string Describe(const std::vector<CVQOfflineProblem>& problems) {
    std::string text;
    for (const CVQOfflineProblem& p : problems)
        text += (p.kind == CVQOfflineProblem::MissingFile ? "missing " : "online ") + p.link +
                " in " + p.page + " -> " + p.target + "\n";
    return text;
}

struct CopyCase {
    int updLinks;
    int convertWhenDownloading;
};

std::string CopyCaseName(const ::testing::TestParamInfo<CopyCase>& info) {
    return std::string(info.param.updLinks == 1 ? "Downloaded" : "All") +
           (info.param.convertWhenDownloading ? "WhileDownloading" : "AfterDownload");
}

class OfflineCopyCases : public OfflineCopyTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(OfflineCopyCases, BrowsesOffline) {
    m_doc.EditSettings([&](CVQPrjSettings& s) {
        s.updLinks = GetParam().updLinks;
        s.convertWhenDwnld = GetParam().convertWhenDownloading;
    });
    CVQOfflineCheck::Totals totals;
    const std::vector<CVQOfflineProblem> problems = CopyAndCheck(totals);
    EXPECT_EQ(totals.files, 9u); // 7 pages and 2 style sheets
    EXPECT_GE(totals.localLinks, 18u);
    if (GetParam().updLinks == 1) {
        // Only the page of the other server stays online, and it is not stored.
        EXPECT_TRUE(problems.empty()) << Describe(problems);
        EXPECT_EQ(totals.onlineLinks, 1u);
        return;
    }
    // "Convert ALL links": the other server's page, which the download left out, becomes a
    // local link too (the error page explains it); nothing else is missing or online.
    ASSERT_EQ(problems.size(), 1u) << Describe(problems);
    EXPECT_EQ(problems[0].kind, CVQOfflineProblem::MissingFile);
    EXPECT_NE(problems[0].link.find("far.html"), std::string::npos);
    EXPECT_EQ(totals.onlineLinks, 0u);
}

INSTANTIATE_TEST_SUITE_P(Settings, OfflineCopyCases,
                         ::testing::Values(CopyCase{1, 0}, CopyCase{1, 1}, CopyCase{2, 0},
                                           CopyCase{2, 1}),
                         CopyCaseName);

TEST_F(OfflineCopyTest, TheCheckerFindsWhatIsBroken) {
    // Without conversion the copy still points to the server for the files it holds.
    m_doc.EditSettings([&](CVQPrjSettings& s) { s.updLinks = 0; });
    CVQOfflineCheck::Totals totals;
    const std::vector<CVQOfflineProblem> problems = CopyAndCheck(totals);
    std::size_t online = 0, missing = 0;
    for (const CVQOfflineProblem& p : problems)
        ++(p.kind == CVQOfflineProblem::LeftOnline ? online : missing);
    EXPECT_GE(online, 2u) << Describe(problems);  // the absolute link and the BASE page
    EXPECT_GE(missing, 3u) << Describe(problems); // "docs/", "/site/...", "a%20b.html"
}

// "Convert only DOWNLOADED links": links to a page the server did not have (a query page, a plain
// page) and to a picture on a server that cannot be reached are written as the addresses they
// name, never as local names of files that were not stored.
TEST_F(EngineTest, AbsentTargetsKeepTheServersAddressAtLevelOne) {
    ASSERT_TRUE(m_server.Start());
    const std::string dead =
        "http://127.0.0.1:" + std::to_string(CVQTestHttpServer::UnusedPort()) + "/pic.gif";
    Serve("/site/index.html", "<html><body><a href=\"shop/item.php?id=7\">item</a>\n"
                              "<a href=\"gone.html#x\">gone</a> <a href=\"ok.html\">ok</a>\n"
                              "<img src=\"" +
                                  dead + "\"></body></html>");
    Serve("/site/ok.html", "<html><body><a href=\"index.html\">home</a></body></html>");
    m_doc.EditSettings([&](CVQPrjSettings& s) {
        s.startUrl = {m_server.Url("/site/index.html")};
        s.updLinks = 1;
    });
    CVQConversion conversion{m_doc};
    conversion.Install(*m_engine);
    Run();

    CVQOfflineCheck::Totals totals;
    const std::vector<CVQOfflineProblem> problems =
        CheckOf(m_doc).Run(m_doc.SaveDirInUse(), &totals);
    EXPECT_TRUE(problems.empty()) << Describe(problems);
    EXPECT_EQ(totals.onlineLinks, 3u);
    const CVQDocNode* index = m_doc.Tree().FindByAddress(m_server.Url("/site/index.html"));
    ASSERT_TRUE(index);
    const std::string page = vq::test::ReadFile(std::string(index->LocalPath()));
    for (const std::string& address :
         {m_server.Url("/site/shop/item.php?id=7"), m_server.Url("/site/gone.html#x"), dead})
        EXPECT_NE(page.find("\"" + address + "\""), std::string::npos) << address << "\n" << page;
    EXPECT_NE(page.find("href=\"ok.html\""), std::string::npos) << page;
}

// A site copied from /site/index.html with the conversion settings of one case.
class CopyCaseTest : public EngineTest, public ::testing::WithParamInterface<CopyCase> {
protected:
    void Configure(const std::function<void(CVQPrjSettings&)>& more = {}) {
        m_doc.EditSettings([&](CVQPrjSettings& s) {
            s.startUrl = {m_server.Url("/site/index.html")};
            s.updLinks = GetParam().updLinks;
            s.convertWhenDwnld = GetParam().convertWhenDownloading;
            if (more)
                more(s);
        });
        m_conversion.Install(*m_engine);
    }

    void ExpectDownloaded(const std::string& path) {
        const CVQDocNode* node = m_doc.Tree().FindByAddress(m_server.Url(path));
        ASSERT_TRUE(node) << path;
        EXPECT_EQ(node->status, kStatusDownloaded) << path;
    }

    CVQConversion m_conversion{m_doc};
};

// A page with every construct of today's pages; each address starts with prefix (empty: links
// relative to the page).
std::string ModernPage(const std::string& p) {
    return "<html><head>\n"
           "<link rel=\"preload\" as=\"image\" href=\"" +
           p + "img/hero.png\" imagesrcset=\"" + p + "img/hero-1.png 1x, " + p +
           "img/hero-2.png 2x\">\n"
           "<link rel=\"icon\" href=\"" +
           p + "favicon.ico\"><link rel=\"manifest\" href=\"" + p +
           "site.webmanifest\">\n<link rel=\"modulepreload\" href=\"" + p +
           "js/mod.js\">\n"
           "<meta http-equiv=\"refresh\" content=\"300; url=" +
           p +
           "next.html\">\n"
           "<style>@import \"" +
           p + "css/extra.css\"; .h { background: image-set(\"" + p + "img/set-1.png\" 1x, \"" + p +
           "img/set-2.png\" 2x) }</style>\n"
           "<script data-url_root=\"./\" src=\"" +
           p +
           "js/app.js\"></script>\n"
           "</head><body>\n"
           "<img src=\"" +
           p + "img/a.png\" srcset=\"" + p + "img/a-480.png 480w, " + p +
           "img/a-800.png 800w\" sizes=\"(max-width: 600px) 480px, 800px\">\n"
           "<picture><source srcset=\"" +
           p + "img/p.webp\" type=\"image/webp\"><img src=\"" + p +
           "img/p.png\"></picture>\n"
           "<img class=\"lazy\" src=\"" +
           p + "img/ph.gif\" data-src=\"" + p + "img/lazy.png\" data-srcset=\"" + p +
           "img/lazy-2.png 2x\">\n"
           "<video controls poster=\"" +
           p + "media/poster.png\"><source src=\"" + p +
           "media/clip.webm\" type=\"video/webm\"><track kind=\"captions\" src=\"" + p +
           "media/en.vtt\"></video>\n"
           "<svg><image href=\"" +
           p + "img/chart.png\"/><use xlink:href=\"" + p +
           "img/icons.svg#home\"/></svg>\n"
           "<div style=\"background-image: image-set('" +
           p + "img/bg-1.png' 1x, '" + p +
           "img/bg-2.png' 2x)\">x</div>\n"
           "<object data=\"" +
           p +
           "img/diagram.svg\" type=\"image/svg+xml\">d</object>\n"
           "</body></html>";
}

// Every file ModernPage links to, with its content type.
const std::pair<const char*, const char*> kModernFiles[] = {
    {"img/hero.png", "image/png"},
    {"img/hero-1.png", "image/png"},
    {"img/hero-2.png", "image/png"},
    {"favicon.ico", "image/x-icon"},
    {"site.webmanifest", "application/manifest+json"},
    {"js/mod.js", "application/javascript"},
    {"css/extra.css", "text/css"},
    {"img/set-1.png", "image/png"},
    {"img/set-2.png", "image/png"},
    {"js/app.js", "application/javascript"},
    {"img/a.png", "image/png"},
    {"img/a-480.png", "image/png"},
    {"img/a-800.png", "image/png"},
    {"img/p.webp", "image/webp"},
    {"img/p.png", "image/png"},
    {"img/ph.gif", "image/gif"},
    {"img/lazy.png", "image/png"},
    {"img/lazy-2.png", "image/png"},
    {"media/poster.png", "image/png"},
    {"media/clip.webm", "video/webm"},
    {"media/en.vtt", "text/vtt"},
    {"img/chart.png", "image/png"},
    {"img/icons.svg", "image/svg+xml"},
    {"img/bg-1.png", "image/png"},
    {"img/bg-2.png", "image/png"},
    {"img/diagram.svg", "image/svg+xml"},
};

class ModernCopyTest : public CopyCaseTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_server.Start());
        Serve("/site/index.html", ModernPage(""));
        Serve("/site/next.html", "<html><body><a href=\"index.html\">Home</a></body></html>");
        for (const auto& [path, type] : kModernFiles)
            Serve(std::string("/site/") + path, "data", type);
        Configure();
    }
};

TEST_P(ModernCopyTest, EveryConstructIsStoredAndBrowsesOffline) {
    Run();
    for (const auto& [path, type] : kModernFiles)
        ExpectDownloaded(std::string("/site/") + path);
    CVQOfflineCheck::Totals totals;
    const std::vector<CVQOfflineProblem> problems =
        CheckOf(m_doc).Run(m_doc.SaveDirInUse(), &totals);
    EXPECT_TRUE(problems.empty()) << Describe(problems);
    EXPECT_GE(totals.localLinks, std::size(kModernFiles));
    EXPECT_EQ(totals.onlineLinks, 0u);
    // The script's directory prefix is no link: it stays as the page wrote it.
    const CVQDocNode* index = m_doc.Tree().FindByAddress(m_server.Url("/site/index.html"));
    ASSERT_TRUE(index);
    EXPECT_NE(vq::test::ReadFile(std::string(index->LocalPath())).find("data-url_root=\"./\""),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Settings, ModernCopyTest,
                         ::testing::Values(CopyCase{1, 0}, CopyCase{2, 1}), CopyCaseName);

// The checker reads every construct: a copy left with the server's addresses shows each one.
TEST(OfflineCheckReading, FindsEveryConstructOfAPage) {
    CVQTempDir dir;
    const std::string server = "http://o.com/site/";
    vq::test::WriteFile(dir.File("index.html"), ModernPage(server));
    std::set<std::string> stored;
    for (const auto& [path, type] : kModernFiles) {
        std::filesystem::create_directories(std::filesystem::path(dir.File(path)).parent_path());
        vq::test::WriteFile(dir.File(path), "data");
        stored.insert(server + path);
    }
    CVQOfflineCheck check;
    check.storedFileOf = [&](std::string_view address) -> std::optional<std::string> {
        if (!stored.contains(std::string(address)))
            return std::nullopt;
        return dir.File(std::string(address.substr(server.size())));
    };
    std::set<std::string> online;
    for (const CVQOfflineProblem& p : check.Run(dir.Path()))
        if (p.kind == CVQOfflineProblem::LeftOnline)
            online.insert(p.target);
    EXPECT_EQ(online, stored);
}

// A site with a WML deck and a Flash movie whose links lead to pages and pictures that nothing
// else links to: they are found, stored, and the copy browses offline with the movie's and the
// deck's links converted, while downloading or after it.
class SpecialContentCopyTest : public CopyCaseTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_server.Start());
        const std::string self = m_server.Url("/site/");
        Serve("/site/index.html", "<html><body><a href=\"deck.wml\">Mobile</a>\n"
                                  "<embed src=\"flash/menu.swf\" width=\"400\"></body></html>");
        Serve("/site/deck.wml",
              "<?xml version=\"1.0\"?>\n<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.1//EN\" "
              "\"http://www.wapforum.org/DTD/wml_1.1.xml\">\n<wml>\n<card id=\"start\">\n"
              "<do type=\"accept\"><go href=\"about.html\"/></do>\n<p><a href=\"" +
                  self +
                  "news.html#top\">News</a> <img src=\"img/logo.wbmp\" alt=\"\"/> "
                  "<a href=\"#start\">Top</a></p>\n</card>\n</wml>\n",
              "text/vnd.wap.wml");
        using namespace vq::test;
        // The movie's relative addresses count from the page that shows it, not from flash/.
        const std::string actions = ActionConstantPool({"about.html", self + "news.html"}) +
                                    ActionPushStrings({"img/banner.gif"}) +
                                    ActionGetUrl(self + "products.html", "_self");
        Serve("/site/flash/menu.swf", Movie(DoAction(actions), true),
              "application/x-shockwave-flash");
        for (const char* page : {"/site/about.html", "/site/news.html", "/site/products.html"})
            Serve(page, "<html><body><a href=\"index.html\">Home</a></body></html>");
        Serve("/site/img/logo.wbmp", "WBMP", "image/vnd.wap.wbmp");
        Serve("/site/img/banner.gif", "GIF89a", "image/gif");

        Configure([](CVQPrjSettings& s) { s.convertFlashLinks = 1; });
    }
};

TEST_P(SpecialContentCopyTest, DeckAndMovieBrowseOffline) {
    Run();
    for (const char* path : {"/site/about.html", "/site/news.html", "/site/products.html",
                             "/site/img/logo.wbmp", "/site/img/banner.gif"})
        ExpectDownloaded(path);
    CVQOfflineCheck::Totals totals;
    const std::vector<CVQOfflineProblem> problems =
        CheckOf(m_doc).Run(m_doc.SaveDirInUse(), &totals);
    EXPECT_TRUE(problems.empty()) << Describe(problems);
    EXPECT_EQ(totals.movies, 1u);
    EXPECT_EQ(totals.onlineLinks, 0u);
    EXPECT_GE(totals.localLinks, 12u); // the deck's three, the movie's four, the pages'
}

INSTANTIATE_TEST_SUITE_P(Settings, SpecialContentCopyTest,
                         ::testing::Values(CopyCase{1, 0}, CopyCase{1, 1}, CopyCase{2, 1}),
                         CopyCaseName);

} // namespace
