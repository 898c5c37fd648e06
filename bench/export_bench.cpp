// Figures for the export job: a generated copy of 20,000 files exported to a folder (kind 3)
// against cp -r of the same files in the same run, and the copy for the handheld with the reduce
// factor 2: pictures per second, pages per second, and the same copy again with nothing changed.
// Usage: bench_export [files] [folder] [parts]
//   files: default 20000 (5 KB pages on average; 1 in 10 a 320x240 PNG picture)
//   parts: any of "f" (folder against cp -r), "p" (pictures), "h" (pages), "a" (again); all
//   by default
#include "core/export/export_job.h"
#include "core/project/doc.h"

#include <QImage>
#include <algorithm>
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

// Each timed part starts with nothing of the part before waiting to be written.
void Settle(const fs::path& remove) {
    fs::remove_all(remove);
    std::system("sync");
}

// Kind 3 against cp -r, alternating, three rounds; the ratio of the two medians.
void FolderAgainstCp(CVQDoc& doc, const fs::path& root, const std::string& site, int count) {
    std::vector<double> cp;
    std::vector<double> job;
    for (int round = 0; round < 3; ++round) {
        const fs::path cpTarget = root / "cp";
        Settle(cpTarget);
        cp.push_back(Seconds([&] {
            return std::system(("cp -r '" + site + "' '" + cpTarget.string() + "'").c_str()) == 0;
        }));
        CVQExportRequest folder;
        folder.kind = kExportToFolder;
        folder.destination = (root / "folder").string();
        Settle(folder.destination);
        job.push_back(Seconds([&] { return CVQExportJob::Run(doc, folder); }));
    }
    std::sort(cp.begin(), cp.end());
    std::sort(job.begin(), job.end());
    std::printf("%d files: cp -r %.2f s, export to a folder %.2f s, ratio %.2f (medians of 3)\n",
                count, cp[1], job[1], job[1] / cp[1]);
}

CVQExportRequest CardCopy(const fs::path& root, int mask) {
    CVQExportRequest card;
    card.kind = kExportToCard;
    card.destination = (root / "card").string();
    card.reduceFactor = 2;
    card.resizePictures = true;
    card.fileTypeMask = mask;
    return card;
}

} // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 20000;
    const fs::path root =
        argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "vq-export-bench";
    const std::string parts = argc > 3 ? argv[3] : "fpha";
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
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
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

    if (parts.find('f') != std::string::npos)
        FolderAgainstCp(doc, root, site, count);
    if (parts.find('p') != std::string::npos) {
        Settle(root / "card");
        const double shrink = Seconds([&] { return CVQExportJob::Run(doc, CardCopy(root, 2)); });
        std::printf("reduce factor 2, pictures only: %d pictures in %.2f s, %.0f pictures/s\n",
                    pictures, shrink, pictures / shrink);
    }
    if (parts.find('h') != std::string::npos) {
        Settle(root / "card");
        const double shrink = Seconds([&] { return CVQExportJob::Run(doc, CardCopy(root, 1)); });
        std::printf("reduce factor 2, pages only: %d pages in %.2f s, %.0f pages/s\n",
                    count - pictures, shrink, (count - pictures) / shrink);
    }
    if (parts.find('a') != std::string::npos) {
        Settle(root / "card");
        const double first = Seconds([&] { return CVQExportJob::Run(doc, CardCopy(root, 511)); });
        CVQExportRequest again = CardCopy(root, 511);
        again.previousReduceFactor = 2;
        const double unchanged = Seconds([&] { return CVQExportJob::Run(doc, again); });
        std::printf("reduce factor 2, all %d files: %.2f s (%.0f files/s); the same copy again "
                    "(nothing changed): %.2f s\n",
                    count, first, count / first, unchanged);
    }
    fs::remove_all(root);
    return 0;
}
