// The print commands clicked in the window, printing to a PDF file: what is printed is read back
// with pdftotext (poppler-utils), so a page left out or printed in the wrong order shows.
#include "core/project/doc.h"
#include "desktop/shell/print/print_commands.h"
#include "tests/shell/fake_browser_control.h"
#include "tests/shell/window_fixture.h"
#include "tests/support/http_test_server.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/test_files.h"

#include <QDir>
#include <QPrinter>
#include <QProgressDialog>
#include <QStatusBar>
#include <QTreeView>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class PrintWindowTest : public CVQWindowFixture {
protected:
    // A site of pages with words of their own: the index, two pages, and a folder of pages.
    void Serve(int folderPages) {
        std::string index = "<h1>indexword</h1><a href=\"a.html\">a</a> <a href=\"b.html\">b</a>";
        for (int i = 0; i < folderPages; ++i) {
            const std::string name = "sub/p" + std::to_string(i) + ".html";
            index += " <a href=\"" + name + "\">p</a>";
            // A few sheets each, so that a long run gives Cancel its moment.
            server.Content("/" + name,
                           "<p>folderword" + std::to_string(i) + "</p>" +
                               std::string(folderPages > 5 ? 6000 : 10, 'x') + "<p>end</p>",
                           "text/html");
        }
        server.Content("/", index, "text/html");
        server.Content("/a.html", "<p>alphaword</p><img src=\"logo.gif\">", "text/html");
        server.Content("/b.html", "<p>betaword</p>", "text/html");
        server.Content("/logo.gif", std::string(100, 'g'), "image/gif");
        server.Start();
        DownloadProject(server.Url("/"));
        PrintCommands().SetPrinterChooser([this](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf));
            return true;
        });
    }

    CVQPrintCommands& PrintCommands() {
        auto* commands = Frame().findChild<CVQPrintCommands*>();
        EXPECT_TRUE(commands);
        return *commands;
    }

    // The printout's text, or "" when there is no file.
    std::string PrintedText() const {
        if (!fs::exists(pdf))
            return {};
        const std::string out = pdf + ".txt";
        const std::string command = "pdftotext '" + pdf + "' '" + out + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        std::string text = vq::test::ReadFile(out);
        fs::remove(out);
        return text;
    }

    // Where each word stands in text (npos when missing).
    static std::vector<std::size_t> Positions(const std::string& text,
                                              std::initializer_list<const char*> words) {
        std::vector<std::size_t> at;
        for (const char* word : words)
            at.push_back(text.find(word));
        return at;
    }

    bool LeftoversBeside() const {
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            if (entry.path().filename().string().starts_with(".vqprint"))
                return true;
        return false;
    }

    CVQTestHttpServer server;
    const std::string pdf = dir.File("printout.pdf");
};

TEST_F(PrintWindowTest, WebSiteAndFolderPrintTheStoredPagesAndTheTreeItsNodes) {
    Serve(2);
    Commands().Trigger(VQCommand::kPrintSite);
    std::string text = PrintedText();
    const auto at =
        Positions(text, {"indexword", "alphaword", "betaword", "folderword0", "folderword1"});
    for (std::size_t i = 0; i < at.size(); ++i)
        ASSERT_NE(at[i], std::string::npos) << "page " << i << " missing from\n" << text;
    // The contents tree's order: the index, then its links as it met them.
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << text;

    // The folder of the page the browser shows: the pages stored there and no other.
    fs::remove(pdf);
    auto* contents = Frame().findChild<QTreeView*>();
    if (contents)
        contents->clearSelection();
    Frame().ShowPage(QUrl::fromLocalFile(QString::fromStdString(dir.File("save/sub/p1.html"))));
    Commands().Trigger(VQCommand::kPrintFolder);
    text = PrintedText();
    EXPECT_NE(text.find("folderword0"), std::string::npos) << text;
    EXPECT_NE(text.find("folderword1"), std::string::npos) << text;
    EXPECT_EQ(text.find("alphaword"), std::string::npos) << text;
    EXPECT_EQ(text.find("indexword"), std::string::npos) << text;

    // The tree from the project itself: every address, the picture's too.
    fs::remove(pdf);
    Commands().Trigger(VQCommand::kPrintTree);
    text = PrintedText();
    for (const char* path : {"/a.html", "/b.html", "/sub/p0.html", "/sub/p1.html", "/logo.gif"})
        EXPECT_NE(text.find(server.Url(path)), std::string::npos) << path << " in\n" << text;
    EXPECT_FALSE(LeftoversBeside());
}

TEST_F(PrintWindowTest, CancelLeavesTheEarlierFileAndNoPartOfTheNewOne) {
    Serve(60);
    vq::test::WriteFile(pdf, "the earlier printout");
    CVQModalAnswerer answerer;
    answerer.Handle([](QWidget* modal) {
        auto* progress = qobject_cast<QProgressDialog*>(modal);
        ASSERT_TRUE(progress);
        progress->cancel();
    });
    Commands().Trigger(VQCommand::kPrintSite);
    EXPECT_TRUE(answerer.AllAnswered());
    EXPECT_EQ(vq::test::ReadFile(pdf), "the earlier printout");
    EXPECT_FALSE(LeftoversBeside());
    EXPECT_EQ(Frame().statusBar()->currentMessage(), "Printing was cancelled.");

    // Nothing cancels the next run: it completes and replaces the file.
    Commands().Trigger(VQCommand::kPrintSite);
    EXPECT_NE(PrintedText().find("folderword59"), std::string::npos);
    EXPECT_FALSE(LeftoversBeside());
}

} // namespace
