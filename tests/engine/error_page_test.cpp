#include "core/engine/error_page.h"
#include "core/project/doc.h"
#include "core/project/node_placement.h"
#include "tests/support/project_fixture.h"
#include "tests/support/test_files.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

using vq::test::ReadFile;

namespace {

class ErrorPageTest : public CVQProjectTest {
protected:
    ErrorPageTest() : CVQProjectTest("http://o.com/site/index.htm") {}

    // Creates a node with the given address, status and level (reason 0 and level 1 by default).
    // Its local path comes from the document's own mapping, which is the path a later `Classify`
    // on a stored file can match. The reason is written onto the created node after `AddNode`.
    CVQDocNode* Add(const std::string& address, int status, int reason = 0, int level = 1) {
        CVQNodeInit init;
        init.address = address;
        init.status = status;
        init.level = level;
        const std::string path = doc.MapToLocalPath(address, true, true).path;
        init.localPath = path;
        init.dirPosition = vq::DirectoryPosition(address, "http://o.com/site/");
        CVQDocNode* node = doc.Tree().AddNode(root, init);
        node->reason = reason;
        return node;
    }
};

// Each case gets its own address f0, f1 and so on, so no two nodes share one. The bits must be
// `kErrOnline` plus exactly that case's bit, and the reason text only has to contain the fragment.
// The last case, filtered with reason 0, adds no bit and falls back to the "can't be found" text.
TEST_F(ErrorPageTest, ClassifiesByTheNodesStatusAndReason) {
    const struct {
        int status;
        int reason;
        int bit;
        const char* reasonText;
    } cases[] = {
        {kStatusDownloaded, 0, kErrDownloaded,
         "The links within the downloaded files have not "
         "been converted for offline browsing."},
        {kStatusToCheck, 0, kErrDownloaded, "The links within the downloaded files"},
        {kStatusError, 404, kErrFailed, "An error has occurred during this file download."},
        {kStatusFiltered, kSkipOtherServer, kErrOtherServer, "located on a different website."},
        {kStatusFiltered, kSkipUrlFilter, kErrUrlFilter, "because of URL Filter."},
        {kStatusFiltered, kSkipFileFilter, kErrFileFilter, "because of File Filter."},
        {kStatusFiltered, kSkipTooBig, kErrTooBig, "exceeds file size limit."},
        {kStatusFiltered, kSkipTooSmall, kErrTooSmall, "smaller than minimum file size limit."},
        {kStatusFiltered, kSkipPreview, kErrPreview, "during site Preview."},
        {kStatusFiltered, kSkipOutsideStartDir, kErrOutsideStartDir,
         "under the starting directory."},
        {kStatusFiltered, kSkipLevel, kErrLevel, "because of Levels limit."},
        {kStatusDownloading, 0, kErrDownloading, "The file is being downloaded right now."},
        {kStatusToAnalyze, 0, kErrNotDownloadedYet, "The file has not been downloaded yet."},
        {kStatusFiltered, 0, 0, "The file can't be found on the website."},
    };
    // The counter makes f2 the third case, the 404 error, which is classified again below.
    int i = 0;
    for (const auto& c : cases) {
        const std::string address = "http://o.com/site/f" + std::to_string(i++) + ".htm";
        Add(address, c.status, c.reason);
        const CVQErrorPageInfo info = CVQErrorPage::Classify(doc, address);
        EXPECT_EQ(info.bits, kErrOnline | c.bit) << address;
        EXPECT_NE(CVQErrorPageText::ReasonText(info).find(c.reasonText), std::string::npos)
            << CVQErrorPageText::ReasonText(info);
    }
    // For a failed download the advice quotes the node's reason, 404, as the error code.
    const CVQErrorPageInfo failed = CVQErrorPage::Classify(doc, "http://o.com/site/f2.htm");
    EXPECT_EQ(CVQErrorPageText::AdviceText(failed),
              "<li>The error code is 404.</li><li>Please open the Help File, Appendix A to find "
              "the error description.</li>");

    // No node: the address alone, with the error folder taken out of it.
    const CVQErrorPageInfo none =
        CVQErrorPage::Classify(doc, "http://LOCALHOST/_VQerror/o.com/site/none.htm");
    // With the LOCALHOST error folder stripped, an online address remains, so `kErrOnline` stays
    // set next to `kErrNoNode`.
    EXPECT_EQ(none.bits, kErrOnline | kErrNoNode);
    EXPECT_EQ(none.onlineAddress, "http://o.com/site/none.htm");
    EXPECT_EQ(CVQErrorPageText::AdviceText(none),
              "<li>Check that the URL you are trying to access is valid and the site is available "
              "online.</li>");
}

TEST_F(ErrorPageTest, LocalPathsAndTheLevelAdvice) {
    // The node on the starting server sits at level 4 and the one on far.com at level 2; these are
    // the numbers the advice must repeat.
    Add("http://o.com/site/deep/page.htm", kStatusFiltered, kSkipLevel, 4);
    Add("http://far.com/x/y.htm", kStatusFiltered, kSkipLevel, 2);

    // A stored path of the project: its online address and its node.
    CVQErrorPageInfo info = CVQErrorPage::Classify(doc, Save("deep/page.htm"));
    // A stored path maps back to its node's address, so the level bit comes from that node's
    // reason.
    EXPECT_EQ(info.bits, kErrOnline | kErrLevel);
    EXPECT_EQ(info.onlineAddress, "http://o.com/site/deep/page.htm");
    // Advice for a level skip names the main-links limit and the node's own level, 4, as the value
    // to raise it to.
    EXPECT_EQ(CVQErrorPageText::AdviceText(info),
              "<li>Open 'Project Settings / Advanced / Download' window.</li><li>Increase the "
              "'Levels Limits / Main Links' to 4.</li>");

    // As the browser names it; a file of another server waits for the offsite limit, and its
    // online address is its own rather than one made from the starting directory.
    info = CVQErrorPage::Classify(doc, "file://" + Save("far.com/x/y.htm"));
    EXPECT_EQ(info.onlineAddress, "http://far.com/x/y.htm");
    EXPECT_EQ(CVQErrorPageText::AdviceText(info),
              "<li>Open 'Project Settings / Advanced / Download' window.</li><li>Increase the "
              "'Levels Limits / Offsite Links' to 2.</li>");

    // Based on URLs: the path below the save directory is the address.
    doc.EditSettings([&](CVQPrjSettings& s) { s.dirStr = 1; });
    // With URL-based directories the path below the save directory is read as the address, and
    // "%20" becomes a space in it.
    info = CVQErrorPage::Classify(doc, "file://" + Save("q.com/a%20b.htm"));
    EXPECT_EQ(info.onlineAddress, "http://q.com/a b.htm");
    // q.com has no node, yet the decoded address still gives `kErrOnline`.
    EXPECT_EQ(info.bits, kErrOnline | kErrNoNode);

    // Outside the save directory: no address, and nothing to show without a node.
    info = CVQErrorPage::Classify(doc, "/elsewhere/x.htm");
    // No online address means `kErrOnline` is absent, and `NavigationErrorPage` then gives
    // `std::nullopt`.
    EXPECT_EQ(info.bits, kErrNoNode);
    EXPECT_EQ(vq::NavigationErrorPage(doc, "/elsewhere/x.htm", VQNavigationError::HttpNotFound,
                                      dir.File("err")),
              std::nullopt);
}

// Writes a page for a 404 node and checks the file name (prefix "vq", extension ".htm"), that each
// expected piece of the template text is filled in and that no replacement marker is left.
TEST_F(ErrorPageTest, ThePageFromTheTemplate) {
    Add("http://o.com/site/gone.htm", kStatusError, 404);
    const std::optional<std::string> path = vq::NavigationErrorPage(
        doc, "http://o.com/site/gone.htm", VQNavigationError::ResourceNotFound, dir.File("err"));
    ASSERT_TRUE(path);
    const std::string name = std::filesystem::path(*path).filename();
    EXPECT_EQ(name.substr(0, 2), "vq");
    EXPECT_EQ(std::filesystem::path(*path).extension(), ".htm");
    const std::string page = ReadFile(*path);
    for (const char* part :
         {"CONTENT=\"text/html; CHARSET=UTF-8\"", "<TITLE>Document not found</TITLE>",
          "CLASS=\"clsHeading\">Document not found<", "This page is not accessible offline.",
          "<B>Reason: </B>", "An error has occurred during this file download.",
          "<B>What to do:</B>", "<li>The error code is 404.</li>", "Click here to go online:",
          "<a href=\"http://o.com/site/gone.htm\">http://o.com/site/gone.htm</a>", "\r\n"}) {
        EXPECT_NE(page.find(part), std::string::npos) << part;
    }
    EXPECT_EQ(page.find("VQ_HTML_ERROR_REPLACE"), std::string::npos);
    // The second newline must sit right after a carriage return, so lines after the first end in
    // "\r\n".
    EXPECT_EQ(page.find("\n", page.find("\n") + 1) - 1, page.find("\r\n", page.find("\n") + 1));

    // Without an online address markers 9 and 10 stay for the browser to pass over.
    CVQErrorPageInfo offline;
    offline.bits = kErrDownloaded;
    const std::string kept = CVQErrorPageText::PageText(offline);
    EXPECT_NE(kept.find("<VQ_HTML_ERROR_REPLACE_9>"), std::string::npos);
    EXPECT_NE(kept.find("<VQ_HTML_ERROR_REPLACE_10>"), std::string::npos);
    // Marker 8 is still replaced even though 9 and 10 are kept.
    EXPECT_EQ(kept.find("<VQ_HTML_ERROR_REPLACE_8>"), std::string::npos);
}

// Quotes, angle brackets, the ampersand and the apostrophe of the address must come out as HTML
// entities inside the href, so no script tag survives.
TEST_F(ErrorPageTest, TheBrowsedAddressCannotInjectMarkup) {
    CVQErrorPageInfo info;
    info.bits = kErrOnline | kErrNoNode;
    info.onlineAddress = "http://o.com/\"><script>alert(1)</script>&x='";
    std::string page = CVQErrorPageText::PageText(info);
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_NE(page.find("<a href=\"http://o.com/&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;"
                        "&amp;x=&#39;\">"),
              std::string::npos);

    // An address with a javascript scheme gets no link at all, but it still appears as plain text.
    info.onlineAddress = "javascript:alert(document.cookie)";
    page = CVQErrorPageText::PageText(info);
    EXPECT_EQ(page.find("href"), std::string::npos);
    EXPECT_NE(page.find("javascript:alert(document.cookie)"), std::string::npos);
}

// Only the HttpNotFound, CannotConnect and ObjectNotFound kinds produce a page; Other does not,
// and `customErrorPage = 0` turns off every kind.
TEST_F(ErrorPageTest, WhenTheBrowserAsksForOne) {
    Add("http://o.com/site/gone.htm", kStatusError, 404);
    const std::string url = "http://o.com/site/gone.htm";
    const std::string folder = dir.File("err");
    EXPECT_TRUE(vq::NavigationErrorPage(doc, url, VQNavigationError::HttpNotFound, folder));
    EXPECT_TRUE(vq::NavigationErrorPage(doc, url, VQNavigationError::CannotConnect, folder));
    EXPECT_TRUE(vq::NavigationErrorPage(doc, url, VQNavigationError::ObjectNotFound, folder));
    EXPECT_FALSE(vq::NavigationErrorPage(doc, url, VQNavigationError::Other, folder));
    doc.EditSettings([&](CVQPrjSettings& s) { s.customErrorPage = 0; });
    EXPECT_FALSE(vq::NavigationErrorPage(doc, url, VQNavigationError::HttpNotFound, folder));

    // The folder in the program's data folder, made when missing.
    doc.EditSettings([&](CVQPrjSettings& s) { s.customErrorPage = 1; });
    ::setenv("XDG_DATA_HOME", dir.File("data").c_str(), 1);
    EXPECT_EQ(CVQErrorPage::DefaultFolder(), dir.File("data") + "/Velloquin/_VQerror");
    // Without a folder argument the default folder is used. The variable is removed right after so
    // it does not carry into other tests.
    const auto path = vq::NavigationErrorPage(doc, url, VQNavigationError::HttpNotFound);
    ::unsetenv("XDG_DATA_HOME");
    ASSERT_TRUE(path);
    EXPECT_EQ(std::filesystem::path(*path).parent_path(), dir.File("data") + "/Velloquin/_VQerror");
}

} // namespace
