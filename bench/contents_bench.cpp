// How fast a project of a million nodes shows its tree in the Contents pane, and how much memory
// the view adds: the time from opening the project to the first painted rows, and the bytes the
// view's model allocates per node of the tree, for the view settings that matter.
//   bench_contents [nodes]     (1,000,000 unless given)
#include "core/project/doc.h"
#include "desktop/shell/app.h"
#include "desktop/shell/contents/contents_panel.h"
#include "desktop/shell/contents/contents_views.h"
#include "desktop/shell/main_frame.h"
#include "platform/registry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeView>
#include <cstdio>
#include <malloc.h>
#include <string>

namespace {

// The root, one start page, pages of 1,000 files each below it.
std::string MakeProject(const QTemporaryDir& dir, std::size_t nodes) {
    // The tree is built in memory and saved; the saved file's path is returned, or an empty string
    // if saving fails.
    CVQProgramOptions options;
    CVQDoc doc(options);
    doc.NewProject();
    doc.EditSettings([&](CVQPrjSettings& s) {
        s.projectDir = dir.filePath(QStringLiteral("copy/")).toStdString();
        s.title = "Big";
        s.startUrl = {"http://big.test/"};
    });
    CVQDocTree& tree = doc.Tree();
    const std::string base = dir.filePath(QStringLiteral("copy/")).toStdString();
    // Address, title and local path all derive from the same name; pages go to group 1 and other
    // files to group 2, and every node is marked downloaded.
    auto add = [&](CVQDocNode* parent, int kind, const std::string& name, int level) {
        const std::string address = "http://big.test/" + name;
        const std::string path = base + name;
        CVQNodeInit init;
        init.kind = kind;
        init.address = address;
        init.title = name;
        init.localPath = path;
        init.group = kind == kNodePage ? 1 : 2;
        init.level = level;
        init.status = kStatusDownloaded;
        return tree.AddNode(parent, init);
    };
    CVQDocNode* start = add(tree.Root(), kNodePage, "index.html", 0);
    std::size_t made = 1;
    // Each pass adds one directory page at level 1 and up to 999 files below it, so 1,000 nodes
    // per directory; made counts the start page too. For 2,500 nodes: start page (1), d0 with 999
    // files (1,001), d1 likewise (2,001), then d2's page and 498 files reach 2,500.
    for (int p = 0; made < nodes; ++p) {
        std::string dirName = "d"; // appended: GCC 12 warns wrongly on "d" + std::string
        dirName += std::to_string(p);
        dirName += '/';
        CVQDocNode* page = add(start, kNodePage, dirName + "index.html", 1);
        ++made;
        for (int f = 0; f < 999 && made < nodes; ++f, ++made)
            add(page, kNodeFile, dirName + std::to_string(f) + ".gif", 2);
    }
    const std::string path = dir.filePath(QStringLiteral("big.vqp")).toStdString();
    return doc.Save(path) ? path : std::string();
}

// glibc's mallinfo2: bytes in allocated chunks plus bytes in mmapped blocks, the heap in use.
std::size_t Allocated() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Waits until the tree's viewport painted rows.
class CVQPaintWatch : public QObject {
public:
    // Paint events go to the viewport, not the tree widget, so the filter sits there.
    explicit CVQPaintWatch(QTreeView* tree) : m_tree(tree) {
        tree->viewport()->installEventFilter(this);
    }
    void Reset() { m_painted = false; }
    // update() schedules a paint; events are processed in 10 ms slices until the filter has seen
    // one. Reset must come first, or a flag left from an earlier paint ends the wait at once.
    void Wait() {
        m_tree->viewport()->update();
        while (!m_painted)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    bool eventFilter(QObject* object, QEvent* event) override {
        // A paint while the model is still empty does not count, so the wait lasts until real rows
        // are drawn.
        if (event->type() == QEvent::Paint && m_tree->model()->rowCount() > 0)
            m_painted = true;
        // The event is passed on, never consumed, so painting proceeds normally.
        return QObject::eventFilter(object, event);
    }

private:
    QTreeView* m_tree;
    bool m_painted = false;
};

} // namespace

int main(int argc, char** argv) {
    // Must be set before QApplication is constructed; the offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const std::size_t nodes = argc > 1 ? std::stoul(argv[1]) : 1'000'000;
    QTemporaryDir dir;
    // Application data goes into the temporary folder.
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
    const std::string registryPath = dir.filePath(QStringLiteral("Velloquin.conf")).toStdString();
    {
        // These options are written as 0 and flushed before the application reads the same file;
        // the block closes this registry before the application's own is opened.
        CVQRegistry registry(registryPath);
        for (const char* name :
             {"FirstRun", "ShowTips", "AutoLoad", "CheckUpdates", "ShowFirstPage"})
            registry.WriteInt("Options", name, 0);
        registry.Flush();
    }
    const std::string project = MakeProject(dir, nodes);
    if (project.empty())
        return 1;
    CVQApp app(std::make_unique<CVQRegistry>(registryPath), CVQBrowserFactory{});
    app.InitInstance({});
    CVQMainFrame& frame = *app.MainFrame();
    CVQContentsPanel& panel = *vq::ContentsPanel(frame);
    CVQPaintWatch watch(panel.Tree());
    // Pending startup events are handled before the clock starts, so they are not timed.
    QApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    if (!frame.OpenProject(QString::fromStdString(project)))
        return 1;
    // The read ends when OpenProject returns; the paint time below includes it.
    const double loaded = static_cast<double>(clock.nsecsElapsed()) * 1e-6;
    watch.Wait();
    const double painted = static_cast<double>(clock.nsecsElapsed()) * 1e-6;
    const std::size_t count = frame.Host().Doc()->Tree().NodeCount();
    std::printf("%zu nodes: project read in %.0f ms, first rows painted %.0f ms after the open "
                "(%.0f ms after the read)\n",
                count, loaded, painted, painted - loaded);

    // Each view sets the structure flag and the two limit settings.
    const struct {
        const char* name;
        bool structure;
        int limit;
        int max;
    } views[] = {
        {"structure view, no limit", true, 0, 0},
        {"structure view, limit 10,000 (the default)", true, 1, 10000},
        {"structure view, limit 100,000", true, 1, 100000},
        {"site map, limit 10,000", false, 1, 10000},
        {"site map, limit 100,000", false, 1, 100000},
    };
    for (const auto& view : views) {
        // The tree is cleared and events processed before the baseline is taken, so the previous
        // view's model is gone from the count.
        frame.Host().Doc()->EditSettings([&](CVQPrjSettings& s) {
            s.trStruct = view.structure ? 1 : 0;
            s.trLimitF = view.limit;
            s.trMaxF = view.max;
        });
        panel.ClearTree();
        QApplication::processEvents();
        const std::size_t before = Allocated();
        watch.Reset();
        clock.restart();
        // Timed from Rebuild until the first painted rows.
        panel.Rebuild();
        watch.Wait();
        const double ms = static_cast<double>(clock.nsecsElapsed()) * 1e-6;
        // The branches the view opens by itself (the start pages) are read after the first
        // paint: their rows count too.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 500)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        // Divided by the tree's node count, not the view's items, so views are compared per node
        // of the project.
        const double added = static_cast<double>(Allocated()) - static_cast<double>(before);
        std::printf("%-44s rows painted in %6.1f ms, %zu items, view adds %.2f bytes per node\n",
                    view.name, ms, panel.Model().ItemCount(), added / static_cast<double>(count));
    }
    // The window closes before ExitInstance tears the application down.
    frame.close();
    app.ExitInstance();
    return 0;
}
