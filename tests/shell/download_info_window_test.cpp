// The Download Info tab in the real window: the figures of a stopped and continued run against
// the tree's own counts, the remaining time before the run has a pace, a file's progress bar and
// a newly opened project's figures.
#include "core/engine/tree_counts.h"
#include "core/project/doc.h"
#include "core/project/text_format.h"
#include "core/resources/string_ids.h"
#include "desktop/shell/download_info/download_info.h"
#include "desktop/shell/download_info/plot_control.h"
#include "tests/shell/window_fixture.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_gate.h"

#include <QProgressBar>
#include <QTreeWidget>
#include <atomic>
#include <memory>

namespace {

class DownloadInfoWindowTest : public CVQWindowFixture {
protected:
    // A project of the site at startUrl with its copy in folder, fetched by threads workers.
    void SaveSite(const std::string& path, const std::string& startUrl, const std::string& folder,
                  int threads = 5) {
        CVQProgramOptions options;
        CVQDoc site(options);
        site.NewProject();
        site.EditSettings([&](CVQPrjSettings& settings) {
            settings.startUrl = {startUrl};
            settings.projectDir = folder;
            settings.threads = threads;
        });
        ASSERT_TRUE(site.Save(path));
    }

    CVQDownldInfo& Info() { return *Frame().findChild<CVQDownldInfo*>(); }

    bool Run(int type) {
        CVQStartRequest request;
        request.type = type;
        return Frame().Host().StartDownload(request);
    }

    // Until the run ended and the tab saw its last notice.
    void WaitForTheEnd() {
        ASSERT_TRUE(WaitUntil([&] { return !Frame().Host().DownloadRuns(); }, 20000));
        ASSERT_TRUE(WaitUntil([&] { return !Info().Figures().Running(); }));
    }

    QString Counter(int id) { return Info().CounterText(id); }

    CVQTestHttpServer server;
};

// A site of ten pages and a missing one, fetched one at a time; the fourth page holds the first
// run until it is stopped.
TEST_F(DownloadInfoWindowTest, AContinuedRunCountsOnFromWhatTheTreeHolds) {
    std::string links = "<a href=\"missing.html\">gone</a>";
    const auto gate = std::make_shared<CVQTestGate>();
    const auto hold = std::make_shared<std::atomic<bool>>(true);
    for (int i = 0; i < 10; ++i) {
        const std::string page = "/p" + std::to_string(i) + ".html";
        links += "<a href=\"" + page.substr(1) + "\">" + page + "</a>";
        server.Get(page, [gate, hold, i](const httplib::Request&, httplib::Response& response) {
            if (i >= 3 && *hold && !gate->Pass()) {
                response.status = 503;
                return;
            }
            response.set_content("<p>page " + std::to_string(i) + "</p>", "text/html");
        });
    }
    server.Content("/", links, "text/html");
    server.Start();
    SaveSite(dir.File("site.vqp"), server.Url("/"), dir.File("save/"), 1);
    Start();
    ASSERT_TRUE(Frame().OpenProject(QString::fromStdString(dir.File("site.vqp"))));
    CVQDoc& doc = *Frame().Host().Doc();

    ASSERT_TRUE(Run(kDownloadNew));
    gate->WaitArrived(1);
    Frame().Host().StopDownload();
    gate->Close();
    WaitForTheEnd();
    const CVQTreeCounts first = vq::CountTree(doc);
    ASSERT_GE(first.downloaded, 3u);

    hold->store(false);
    ASSERT_TRUE(Run(kDownloadContinue));
    WaitForTheEnd();
    const CVQTreeCounts counts = vq::CountTree(doc);
    ASSERT_GT(counts.downloaded, first.downloaded) << "the continued run fetched the rest";
    const QString downloaded = QString::number(counts.downloaded);
    EXPECT_EQ(Counter(IDS_INFO_DOWNLOADED), downloaded);
    EXPECT_EQ(Counter(IDS_INFO_PROCESSED), downloaded)
        << "every file handled was kept, in either run";
    EXPECT_EQ(Counter(IDS_INFO_ERRORS), QString::number(counts.failed + counts.incomplete));
    EXPECT_NE(Counter(IDS_INFO_ERRORS), QStringLiteral("0")) << "the missing page";
    EXPECT_EQ(Counter(IDS_INFO_TOTAL_SIZE),
              QString::fromStdString(vq::SizeText(counts.downloadedBytes)));
    EXPECT_EQ(Info().RemainingText(), QStringLiteral("0:00:00")) << "the run ended";
}

// Before a single file is done the run has no pace: the time left is not known yet, not a
// second.
TEST_F(DownloadInfoWindowTest, TheTimeLeftIsNotKnownBeforeTheRunHasAPace) {
    const auto gate = std::make_shared<CVQTestGate>();
    server.Get("/", [gate](const httplib::Request&, httplib::Response& response) {
        if (gate->Pass())
            response.set_content("<p>the start page</p>", "text/html");
    });
    server.Start();
    OpenProject(server.Url("/"));
    ASSERT_TRUE(Run(kDownloadNew));
    gate->WaitArrived(1);
    ASSERT_TRUE(WaitUntil([&] { return Info().Figures().Running(); }));
    Info().Tick();
    EXPECT_EQ(Info().RemainingText(), QStringLiteral("-:--:--"));
    gate->Release();
    WaitForTheEnd();
    gate->Close();
}

// A file of known length shows a bar with the percentage, named for screen readers.
TEST_F(DownloadInfoWindowTest, AFilesProgressIsABarWithAName) {
    constexpr std::size_t kHalf = 64 * 1024;
    const auto gate = std::make_shared<CVQTestGate>();
    server.Content("/", "<a href=\"big.bin\">big</a>", "text/html");
    server.Get("/big.bin", [gate](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(
            2 * kHalf, "application/octet-stream",
            [gate](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                const std::string half(kHalf, 'x');
                return (offset == 0 || gate->Pass()) && sink.write(half.data(), half.size());
            });
    });
    server.Start();
    OpenProject(server.Url("/"));
    ASSERT_TRUE(Run(kDownloadNew));
    QProgressBar* bar = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (QProgressBar* found : Info().List()->findChildren<QProgressBar*>()) {
                if (found->value() >= 50)
                    bar = found;
            }
            return bar != nullptr;
        },
        20000));
    EXPECT_EQ(bar->value(), 50);
    EXPECT_EQ(bar->text(), QStringLiteral("Downloading... 50 %"));
    EXPECT_TRUE(bar->accessibleName().contains(QStringLiteral("big.bin")))
        << bar->accessibleName().toStdString();
    // Every answer that waits at the gate goes on: a look at what the address holds may have
    // come to it besides the transfer.
    gate->Release(16);
    WaitForTheEnd();
    gate->Close();
    EXPECT_TRUE(Info().List()->findChildren<QProgressBar*>().isEmpty())
        << "no bar stays once the file is in";
}

// The figures and the plot belong to the project they were counted for.
TEST_F(DownloadInfoWindowTest, AnotherProjectStartsWithItsOwnFigures) {
    server.Content("/", "<a href=\"a.html\">a</a>", "text/html");
    server.Content("/a.html", "<p>a</p>", "text/html");
    server.Start();
    const std::string other = dir.File("other.vqp");
    SaveSite(other, server.Url("/a.html"), dir.File("other/"));
    OpenProject(server.Url("/"));
    ASSERT_TRUE(Run(kDownloadNew));
    WaitForTheEnd();
    ASSERT_EQ(Counter(IDS_INFO_DOWNLOADED), QStringLiteral("2"));
    ASSERT_FALSE(Info().Plot()->Samples().empty());

    ASSERT_TRUE(Frame().OpenProject(QString::fromStdString(other)));
    for (int id : {IDS_INFO_FOUND, IDS_INFO_PROCESSED, IDS_INFO_DOWNLOADED, IDS_INFO_FILTERED,
                   IDS_INFO_ERRORS})
        EXPECT_EQ(Counter(id), QStringLiteral("0")) << id;
    EXPECT_EQ(Counter(IDS_INFO_TOTAL_SIZE), QString::fromStdString(vq::SizeText(0)));
    EXPECT_TRUE(Info().Plot()->Samples().empty());
    EXPECT_EQ(Info().List()->topLevelItemCount(), 0);
    EXPECT_EQ(Info().ElapsedText(), QStringLiteral("0:00:00"));
    EXPECT_EQ(Info().StatusText(), QStringLiteral("Not downloading"));
}

} // namespace
