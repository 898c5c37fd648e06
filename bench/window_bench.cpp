// How responsive the desktop window stays while it downloads a large site at full speed: the
// longest stall of the window's event loop, measured by a 5 ms timer on the window's thread,
// during the copy of a generated site from the loopback test server.
//   bench_window [pages]     (20,000 pages unless given; 20 connections, no pacing)
#include "core/project/doc.h"
#include "desktop/shell/app.h"
#include "desktop/shell/main_frame.h"
#include "platform/registry.h"
#include "tests/support/http_test_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kTickMs = 5;

// Page k links to pages 4k+1 to 4k+4; every page is generated from its number.
void ServeSite(CVQTestHttpServer& server, int pages) {
    server.Get(R"(/p(\d+)\.htm)", [pages](const httplib::Request& req, httplib::Response& res) {
        const int k = std::stoi(req.matches[1]);
        std::string html = "<html><head><title>Page " + std::to_string(k) + "</title></head><body>";
        for (int c = 4 * k + 1; c <= 4 * k + 4 && c < pages; ++c)
            html += "<p><a href=\"p" + std::to_string(c) + ".htm\">Page " + std::to_string(c) +
                    "</a></p>\n";
        html += "<p>" + std::string(1500, 'w') + "</p></body></html>\n";
        res.set_content(html, "text/html");
    });
}

std::string MakeProject(const QTemporaryDir& dir, int port) {
    CVQProgramOptions options;
    CVQDoc doc(options);
    doc.NewProject();
    doc.EditSettings([&](CVQPrjSettings& s) {
        s.projectDir = dir.filePath(QStringLiteral("copy/")).toStdString();
        s.title = "Site";
        s.threads = 20;
        s.startUrl = {"http://127.0.0.1:" + std::to_string(port) + "/p0.htm"};
        s.limL = 0;
        s.trMaxF = 100000;
    });
    const std::string path = dir.filePath(QStringLiteral("site.vqp")).toStdString();
    return doc.Save(path) ? path : std::string();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int pages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
    CVQTestHttpServer server;
    ServeSite(server, pages);
    if (!server.Start())
        return 1;
    const std::string registryPath = dir.filePath(QStringLiteral("Velloquin.conf")).toStdString();
    {
        CVQRegistry registry(registryPath);
        for (const char* name :
             {"FirstRun", "ShowTips", "AutoLoad", "CheckUpdates", "AutoSaveTime"})
            registry.WriteInt("Options", name, 0);
        registry.WriteInt("Options", "NoPacing", 1);
        registry.Flush();
    }
    const std::string project = MakeProject(dir, server.Port());
    CVQApp app(std::make_unique<CVQRegistry>(registryPath), CVQBrowserFactory{});
    app.InitInstance({});
    CVQMainFrame& frame = *app.MainFrame();
    if (project.empty() || !frame.OpenProject(QString::fromStdString(project)))
        return 1;

    // The gaps between the ticks of a 5 ms timer: a gap much longer than 5 ms is a stall.
    std::vector<qint64> gaps;
    qint64 longestGap = 0;
    qint64 longestAt = 0; // when the longest gap ended
    QElapsedTimer clock;
    qint64 last = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (now - last > longestGap) {
            longestGap = now - last;
            longestAt = now;
        }
        gaps.push_back(now - last);
        last = now;
    });
    clock.start();
    CVQStartRequest request;
    request.type = kDownloadNew;
    if (!frame.Host().StartDownload(request))
        return 1;
    ticker.start(kTickMs);
    last = clock.nsecsElapsed();
    while (frame.Host().DownloadRuns())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ticker.stop();
    const double seconds = static_cast<double>(clock.nsecsElapsed()) * 1e-9;

    std::sort(gaps.begin(), gaps.end());
    const auto ms = [](qint64 ns) { return static_cast<double>(ns) * 1e-6; };
    const double longest = gaps.empty() ? 0 : ms(gaps.back());
    const double p99 = gaps.empty() ? 0 : ms(gaps[gaps.size() * 99 / 100]);
    std::printf("pages stored: %llu of %d in %.1f s (20 connections, no pacing)\n",
                static_cast<unsigned long long>(frame.Host().Doc()->Run().filesStored.load()),
                pages, seconds);
    std::printf("event loop: %zu ticks of %d ms; longest gap %.1f ms (ending at %.1f s), 99th "
                "percentile %.1f ms\n",
                gaps.size(), kTickMs, longest, static_cast<double>(longestAt) * 1e-9, p99);
    frame.close();
    app.ExitInstance();
    return 0;
}
