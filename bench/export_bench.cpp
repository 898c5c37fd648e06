// Figures for the export job: a generated copy of 20,000 files exported to a folder (kind 3)
// against cp -r of the same files in the same run, and the copy for the handheld with the reduce
// factor 2 and picture shrinking (pages and pictures per second).
// Usage: bench_export [files] [folder]   (default 20000 files, 5 KB on average; 1 in 10 a picture)
#include "desktop/export/export_job.h"
#include "desktop/project/doc.h"

#include <QImage>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(const std::function<bool()>& run) {
    const Clock::time_point start = Clock::now();
    if (!run())
        std::fprintf(stderr, "a run failed\n");
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 20000;
    const fs::path root =
        argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "vq-export-bench";
    fs::remove_all(root);
    const std::string site = (root / "site").string() + "/";
    CVQProgramOptions options;
    options.noPacing = true;
    CVQDoc doc(options);
    doc.NewProject();
    doc.EditSettings([&](CVQPrjSettings& s) {
        s.title = "Bench";
        s.projectDir = site;
    });
    doc.UseSaveDirectory(site);
    doc.Tree().CreateRoot("Bench");
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    int pictures = 0;
    for (int i = 0; i < count; ++i) {
        const bool isPicture = i % 10 == 9;
        // Appended: GCC 12's -Wrestrict misreads "literal" + std::string in Release.
        std::string relative = "d";
        relative += std::to_string(i % 200);
        relative += "/f";
        relative += std::to_string(i);
        relative += isPicture ? ".png" : ".htm";
        const std::string path = site + relative;
        fs::create_directories(fs::path(path).parent_path());
        if (isPicture) {
            picture.save(QString::fromStdString(path), "png");
            ++pictures;
        } else {
            std::ofstream(path) << "<table width=600 height=\"400\">"
                                << std::string(static_cast<std::size_t>(2000 + (i * 37) % 6000),
                                               'x')
                                << "</table>";
        }
        CVQNodeInit init;
        init.kind = kNodeFile;
        init.status = kStatusDownloaded;
        init.group = isPicture ? 2 : 1;
        const std::string address = "http://bench.test/" + relative;
        init.address = address;
        init.localPath = path;
        doc.Tree().AddNode(doc.Tree().Root(), init);
    }
    doc.Save((root / "site" / "Bench.vqp").string());
    std::system("sync");

    const std::string cpTarget = (root / "cp").string();
    const double cp = Seconds(
        [&] { return std::system(("cp -r '" + site + "' '" + cpTarget + "'").c_str()) == 0; });
    CVQExportRequest folder;
    folder.kind = kExportToFolder;
    folder.destination = (root / "folder").string();
    const double job = Seconds([&] { return CVQExportJob::Run(doc, folder); });
    std::printf("%d files: cp -r %.2f s, export to a folder %.2f s, ratio %.2f\n", count, cp, job,
                job / cp);

    CVQExportRequest card;
    card.kind = kExportToCard;
    card.destination = (root / "card").string();
    card.reduceFactor = 2;
    card.resizePictures = true;
    const double shrink = Seconds([&] { return CVQExportJob::Run(doc, card); });
    std::printf("reduce factor 2 with pictures: %.2f s, %.0f pages/s, %d pictures (%.0f files/s)\n",
                shrink, (count - pictures) / shrink, pictures, count / shrink);
    CVQExportRequest again = card;
    again.previousReduceFactor = 2;
    const double unchanged = Seconds([&] { return CVQExportJob::Run(doc, again); });
    std::printf("the same copy again (nothing changed): %.2f s\n", unchanged);
    fs::remove_all(root);
    return 0;
}
