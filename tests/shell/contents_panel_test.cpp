// The Contents pane and the Download Info tab in the real window, during and after loopback
// downloads: what the user clicks, checked against the project's tree and the files on disk.
#include "core/engine/conversion_pass.h"
#include "core/engine/download_engine.h"
#include "core/project/doc.h"
#include "core/project/text_format.h"
#include "core/resources/string_ids.h"
#include "core/resources/string_table.h"
#include "desktop/shell/app.h"
#include "desktop/shell/command_set.h"
#include "desktop/shell/contents/contents_panel.h"
#include "desktop/shell/contents/contents_views.h"
#include "desktop/shell/contents/node_properties_dlg.h"
#include "desktop/shell/download_info/download_info.h"
#include "desktop/shell/main_frame.h"
#include "desktop/shell/panes/project_tree.h"
#include "desktop/shell/panes/projects_panel.h"
#include "desktop/shell/ribbon/ribbon_bar.h"
#include "desktop/shell/settings/url_filter_dlg.h"
#include "desktop/shell/ui_text.h"
#include "platform/registry.h"
#include "tests/shell/fake_browser_control.h"
#include "tests/support/http_test_server.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/qt_wait.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Each test gets a temporary directory, a registry file, a loopback HTTP server with its routes,
// and an app created only by Open.
class ContentsPanelTest : public ::testing::Test {
protected:
    ContentsPanelTest() {
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir.File("data")));
        CVQRegistry registry(registryPath);
        for (const char* name :
             {"FirstRun", "ShowTips", "AutoLoad", "CheckUpdates", "ShowFirstPage"})
            registry.WriteInt("Options", name, 0);
        registry.Flush();
        // The start page's links depend on withBigFile, which is read when the request arrives.
        // Without it the page links a.html and slow.html; with it, big.zip and a.html. It must be
        // set before the run starts.
        server.Get("/", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(withBigFile
                                     ? "<a href=\"big.zip\">z</a> <a href=\"a.html\">a</a>"
                                     : "<a href=\"a.html\">a</a> <a href=\"slow.html\">s</a>",
                                 "text/html");
        });
        // a.html links b.html and x.gif, so a complete run stores /, a.html, b.html, x.gif and
        // slow.html: the five files the info tab checks.
        server.Content("/a.html",
                       "<title>Page A</title><a href=\"b.html\">b</a> <img src=\"x.gif\">",
                       "text/html");
        server.Content("/b.html", "<p>b</p>", "text/html");
        server.Content("/x.gif", "GIF89a", "image/gif");
        // Waits in 10 ms steps until slowMs has passed, keeping the run open. slowMs is read at
        // each step, so setting it to 0 releases a request already waiting.
        server.Get("/slow.html", [this](const httplib::Request&, httplib::Response& response) {
            for (int waited = 0; waited < slowMs.load(); waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            response.set_content("<p>slow</p>", "text/html");
        });
        // 1 MiB sent in 4096-byte chunks with 50 ms before each: 256 chunks take about 12.8
        // seconds. The min keeps the last chunk inside kSize.
        constexpr std::size_t kSize = 1 << 20;
        server.Get("/big.zip", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(
                kSize, "application/zip",
                [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    // Set on the first chunk, so the abort test can wait until the transfer is
                    // under way.
                    bigSending = true;
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    const std::string chunk(4096, 's');
                    return sink.write(chunk.data(), std::min<std::size_t>(4096, kSize - offset));
                });
        });
        server.Start();
    }

    ~ContentsPanelTest() override {
        // Releases any request still waiting in slow.html before the app and the server go.
        slowMs = 0;
        if (app) {
            app->MainFrame()->close();
            app->ExitInstance();
        }
    }

    // The window with the loopback site's project open.
    CVQMainFrame& Open(const std::function<void(CVQPrjSettings&)>& edit = {}) {
        // The project is built with a standalone CVQDoc and saved, then opened by the app from the
        // file, as a user would open it. edit runs last, so it overrides the values set above.
        CVQProgramOptions options;
        CVQDoc doc(options);
        doc.NewProject();
        doc.EditSettings([&](CVQPrjSettings& settings) {
            settings.startUrl = {server.Url("/")};
            settings.projectDir = dir.File("save/");
            settings.title = "site";
            settings.trLimitF = 0;
            if (edit)
                edit(settings);
        });
        const std::string path = dir.File("site.vqp");
        EXPECT_TRUE(doc.Save(path));
        // The fake browser control keeps the web engine out of these tests.
        app = std::make_unique<CVQApp>(std::make_unique<CVQRegistry>(registryPath),
                                       CVQFakeBrowserControl::Factory());
        app->InitInstance({});
        EXPECT_TRUE(Frame().OpenProject(QString::fromStdString(path)));
        return Frame();
    }

    CVQMainFrame& Frame() { return *app->MainFrame(); }
    CVQContentsPanel& Panel() { return *vq::ContentsPanel(Frame()); }
    CVQDoc& Doc() { return *Frame().Host().Doc(); }
    bool Runs() { return Frame().Host().DownloadRuns(); }

    void Start() {
        Frame().Commands().Trigger(VQCommand::kStartNew);
        ASSERT_TRUE(Runs());
    }
    // With slowMs at 0, slow.html answers at once, so the run can end.
    void RunToEnd() {
        slowMs = 0;
        Start();
        ASSERT_TRUE(WaitUntil([&] { return !Runs(); }));
    }

    // Returns 0 when no node has the address, so 0 means the page is not in the tree.
    std::uint32_t IdOf(const std::string& path) {
        const CVQDocNode* node = Doc().Tree().FindByAddress(server.Url(path));
        std::lock_guard lock(Doc().TreeLock());
        return node ? node->id.load() : 0;
    }
    // Shown means the node is in the tree and also has an item in the model.
    bool Shown(const std::string& path) {
        const std::uint32_t id = IdOf(path);
        return id && Panel().Model().IndexOf(id).isValid();
    }
    std::uint32_t Current() { return Panel().Model().NodeId(Panel().Tree()->currentIndex()); }

    CVQTempDir dir;
    const std::string registryPath = dir.File("config/Velloquin.conf");
    CVQTestHttpServer server;
    std::atomic<int> slowMs{20000};
    std::atomic<bool> withBigFile{false};
    std::atomic<bool> bigSending{false};
    std::unique_ptr<CVQApp> app;
};

TEST_F(ContentsPanelTest, TheTreeFollowsARunningDownloadAsItsUpdateModeSays) {
    // Mode 2: the nodes appear while the run goes on (the slow page holds it open).
    Open([](CVQPrjSettings& s) { s.trUpdate = 2; });
    Start();
    // slow.html is still waiting, so the run must still be going when both nodes appear.
    ASSERT_TRUE(WaitUntil([&] { return Shown("/b.html") && Shown("/x.gif"); }));
    EXPECT_TRUE(Runs());
    // Every node of the tree has its item, under its parent's.
    std::vector<std::uint32_t> ids;
    {
        // The tree is walked under TreeLock while the run goes on. The ids are copied out, so the
        // model checks run without holding the lock.
        std::lock_guard lock(Doc().TreeLock());
        Doc().Tree().WalkPreOrder(nullptr, [&](CVQDocNode& node) {
            ids.push_back(node.id);
            return true;
        });
    }
    for (std::uint32_t id : ids)
        EXPECT_TRUE(Panel().Model().IndexOf(id).isValid()) << id;
    EXPECT_EQ(Panel().Model().IndexOf(IdOf("/b.html")).parent(),
              Panel().Model().IndexOf(IdOf("/a.html")));
    // Stopping and waiting keeps the run from outliving the test.
    Frame().Commands().Trigger(VQCommand::kStop);
    ASSERT_TRUE(WaitUntil([&] { return !Runs(); }));
}

TEST_F(ContentsPanelTest, WithUpdatesOffTheTreeChangesOnlyWhenUpdated) {
    Open([](CVQPrjSettings& s) { s.trUpdate = 0; });
    Start();
    ASSERT_TRUE(WaitUntil([&] { return IdOf("/b.html") != 0; }));
    // DrainChanges delivers the queued notices. With update mode 0 the model ignores them, so the
    // root item has no rows.
    Frame().DrainChanges();
    EXPECT_EQ(Panel().Model().rowCount(Panel().Model().RootIndex()), 0)
        << "the start page came after the tree was filled";
    // Rebuild reads the tree as it now is, so b.html appears.
    Panel().Rebuild(); // "Update Tree"
    EXPECT_TRUE(Shown("/b.html"));
    Frame().Commands().Trigger(VQCommand::kStop);
    ASSERT_TRUE(WaitUntil([&] { return !Runs(); }));
}

TEST_F(ContentsPanelTest, DeletingDuringARunWaitsForThePauseAndNeverCrashes) {
    Open();
    Start();
    // Waits until b.html is stored on disk, so the deleted branch has a file to remove later.
    ASSERT_TRUE(WaitUntil([&] {
        return Shown("/b.html") &&
               QFileInfo::exists(QString::fromStdString(dir.File("save/b.html")));
    }));
    ASSERT_TRUE(Panel().SelectNode(IdOf("/a.html")));
    // While the run goes on, Delete is refused and the node stays.
    QTest::keyClick(Panel().Tree(), Qt::Key_Delete);
    EXPECT_NE(IdOf("/a.html"), 0u) << "refused while the download runs";

    // Pausing lets the delete go ahead. The answerer answers the two questions in the order they
    // come and records their texts.
    Frame().Host().PauseDownload(true);
    CVQModalAnswerer answers;
    answers.Answer(QMessageBox::Yes); // "Do you want to delete the folder?"
    answers.Answer(QMessageBox::Yes); // "... downloaded files also?"
    QTest::keyClick(Panel().Tree(), Qt::Key_Delete);
    EXPECT_EQ(answers.Texts(),
              QStringList({vq::UiText(IDS_TREE_DELETE_FOLDER), vq::UiText(IDS_TREE_DELETE_FILES)}));
    EXPECT_EQ(IdOf("/a.html"), 0u);
    EXPECT_EQ(IdOf("/b.html"), 0u) << "the branch went with it";
    EXPECT_FALSE(Panel().Model().IndexOf(IdOf("/x.gif")).isValid());
    EXPECT_NE(Current(), 0u) << "a neighbour is selected";

    Frame().Host().PauseDownload(false);
    Frame().Commands().Trigger(VQCommand::kStop);
    ASSERT_TRUE(WaitUntil([&] { return !Runs(); }));
    // The files of the removed branch go once the run has let go of its nodes.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dir.File("save/b.html"))));
    // To the desktop's trash, with the record of where it was, not gone for good.
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(dir.File("data/Trash/files/b.html"))));
    EXPECT_TRUE(
        QFileInfo::exists(QString::fromStdString(dir.File("data/Trash/info/b.html.trashinfo"))));
    std::string startFile;
    {
        std::lock_guard lock(Doc().TreeLock());
        // The root's first child is the start page, whose file lies outside the deleted branch.
        startFile = std::string(Doc().Tree().Root()->firstChild.load()->LocalPath());
    }
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(startFile)))
        << "files outside the branch stay";
}

TEST_F(ContentsPanelTest, AddLinkAsksForItsFieldsAndExpandsATemplate) {
    Open();
    RunToEnd();
    const std::uint32_t start = IdOf("/");
    ASSERT_TRUE(Panel().SelectNode(start));
    Panel().Tree()->expand(Panel().Model().IndexOf(start));
    CVQModalAnswerer answers;
    answers.Handle([](QWidget* window) {
        auto* dialog = qobject_cast<CVQNodePropertiesDlg*>(window);
        ASSERT_TRUE(dialog);
        EXPECT_FALSE(dialog->AddressEdit()->isReadOnly()) << "opens with Change properties on";
        dialog->TitleEdit()->setText(QStringLiteral("Extra"));
        // The template {:1-3} expands into p1.gif, p2.gif and p3.gif, one node each.
        dialog->AddressEdit()->setText(QStringLiteral("http://extra.test/p{:1-3}.gif"));
        dialog->accept();
    });
    ASSERT_TRUE(Panel().AddNode(false));
    std::vector<std::string> added;
    {
        std::lock_guard lock(Doc().TreeLock());
        const CVQDocNode* page = Doc().Tree().NodeById(start);
        for (const CVQDocNode* c = page->firstChild; c; c = c->next)
            if (c->Address().starts_with("http://extra.test/")) {
                added.emplace_back(c->Address());
                EXPECT_EQ(c->kind, kNodeFile);
                EXPECT_EQ(c->group, 2) << "an image, by its extension";
                EXPECT_FALSE(c->LocalPath().empty());
                // The first two added nodes have a next sibling and the third has none, so the
                // three are the page's last children, in order.
                EXPECT_EQ(c->next.load() != nullptr, added.size() < 3)
                    << "the page's last children";
            }
    }
    EXPECT_EQ(added,
              (std::vector<std::string>{"http://extra.test/p1.gif", "http://extra.test/p2.gif",
                                        "http://extra.test/p3.gif"}));
    // The current item afterwards is the new node titled "Extra".
    EXPECT_EQ(Panel().Model().IndexOf(Current()).data().toString(), "Extra");
    EXPECT_TRUE(Doc().IsModified());
}

// The pane's tool bar needs no mouse: Shift+Tab from the tree reaches its commands, Space runs one.
TEST_F(ContentsPanelTest, TheToolBarsCommandsAreReachedFromTheTreeByKeyboard) {
    Open();
    RunToEnd();
    Frame().resize(1200, 800);
    Frame().Pane(CVQMainFrame::VQPane::kContents)->raise();
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    // Wide enough for the whole bar; in a narrow pane "More commands" is reached the same way.
    Frame().resizeDocks({Frame().Pane(CVQMainFrame::VQPane::kContents)}, {420}, Qt::Horizontal);
    QApplication::processEvents();
    Panel().ExpandAll();
    const QModelIndex start = Panel().Model().IndexOf(IdOf("/"));
    ASSERT_TRUE(Panel().Tree()->isExpanded(start));
    Panel().Tree()->setFocus();
    QWidget* focused = nullptr;
    // Up to 12 Shift+Tab presses, each sent to whatever has the focus. The loop stops at the tool
    // button whose action reads "Collapse Tree"; otherwise focused is reset to null.
    for (int presses = 0; presses < 12; ++presses) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        focused = QApplication::focusWidget();
        if (auto* button = qobject_cast<QToolButton*>(focused);
            button && button->defaultAction() &&
            button->defaultAction()->text() == vq::UiText(IDS_TREE_COLLAPSE))
            break;
        focused = nullptr;
    }
    ASSERT_NE(focused, nullptr) << "\"Collapse Tree\" is not reached by Shift+Tab";
    // Space runs the button's action, which must collapse the start page's branch.
    QTest::keyClick(focused, Qt::Key_Space);
    EXPECT_FALSE(Panel().Tree()->isExpanded(start));
}

TEST_F(ContentsPanelTest, FindSelectsTheMatchAndSaysWhenThereIsNone) {
    Open();
    RunToEnd();
    // The search starts from the root. "page a" matches the title "Page A" of a.html because case
    // is ignored by default.
    Panel().GoToRoot();
    CVQFindRequest request;
    request.text = QStringLiteral("page a");
    EXPECT_TRUE(Panel().FindNext(request));
    EXPECT_EQ(Current(), IdOf("/a.html"));
    CVQModalAnswerer answers;
    answers.Answer(QMessageBox::Ok);
    // From a.html nothing further down matches. The message is answered with Ok, and its text is
    // checked.
    EXPECT_FALSE(Panel().FindNext(request)) << "no wrap-around";
    EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Cannot find the string 'page a'.")});
    // "Find in Contents": the stored file shown in the browser.
    EXPECT_TRUE(Panel().FindInContents(
        QUrl::fromLocalFile(QString::fromStdString(dir.File("save/b.html")))));
    EXPECT_EQ(Current(), IdOf("/b.html"));
}

TEST_F(ContentsPanelTest, DroppingANodeOntoAnotherMovesItsBranch) {
    Open();
    RunToEnd();
    CVQContentsModel& model = Panel().Model();
    const QModelIndex target = model.IndexOf(IdOf("/slow.html"));
    // Drags a.html onto slow.html. Row -1 means a drop on the item itself, and the branch is
    // placed right after the target as its sibling.
    const std::unique_ptr<QMimeData> data(model.mimeData({model.IndexOf(IdOf("/a.html"))}));
    ASSERT_TRUE(model.canDropMimeData(data.get(), Qt::MoveAction, -1, 0, target));
    model.dropMimeData(data.get(), Qt::MoveAction, -1, 0, target);
    const std::uint32_t slowId = IdOf("/slow.html");
    const std::uint32_t aId = IdOf("/a.html");
    {
        std::lock_guard lock(Doc().TreeLock());
        const CVQDocNode* slow = Doc().Tree().NodeById(slowId);
        ASSERT_TRUE(slow->next.load());
        EXPECT_EQ(slow->next.load()->id, aId) << "right after the target";
    }
    const QModelIndex moved = model.IndexOf(IdOf("/a.html"));
    EXPECT_EQ(moved.row(), model.IndexOf(slowId).row() + 1);
    EXPECT_TRUE(model.IndexOf(IdOf("/b.html")).isValid()) << "with its branch";
    // The selection stays on the drop target.
    EXPECT_EQ(Current(), IdOf("/slow.html"));
    EXPECT_TRUE(Doc().IsModified());
}

TEST_F(ContentsPanelTest, TheInfoTabShowsTheEnginesCounters) {
    Open();
    RunToEnd();
    CVQDownldInfo& info = *vq::DownloadInfo(Frame());
    // DrainChanges delivers the last counter updates before the texts are compared with the run's
    // own counters.
    Frame().DrainChanges();
    const CVQDownloadState& run = Doc().Run();
    EXPECT_EQ(info.CounterText(IDS_INFO_PROCESSED), QString::number(run.filesHandled));
    EXPECT_EQ(info.CounterText(IDS_INFO_DOWNLOADED), QString::number(run.filesStored));
    EXPECT_EQ(info.CounterText(IDS_INFO_ERRORS), QString::number(run.filesFailed));
    EXPECT_EQ(info.CounterText(IDS_INFO_FOUND), QString::number(Doc().Tree().NodeCount()));
    EXPECT_EQ(info.CounterText(IDS_INFO_TOTAL_SIZE),
              QString::fromStdString(vq::SizeText(run.bytesStored)));
    // Five files: /, a.html, b.html, x.gif and slow.html.
    EXPECT_EQ(run.filesStored, 5u);
    EXPECT_EQ(info.RemainingText(), "0:00:00") << "the run ended";
    EXPECT_GT(info.List()->topLevelItemCount(), 0);
}

TEST_F(ContentsPanelTest, TheConnectionListsColumnsFollowItsWidth) {
    Open();
    Frame().showNormal();
    Frame().MainView()->setCurrentIndex(static_cast<int>(CVQMainFrame::VQTab::kDownloadInfo));
    QTreeWidget& list = *vq::DownloadInfo(Frame())->List();
    const QHeaderView& header = *list.header();
    const int size = list.fontMetrics().horizontalAdvance(QStringLiteral("XXXXXXXXXX"));
    int fileColumn = 0;
    // At 900 and then 1400 pixels: column 1 keeps the width of ten "X" characters, columns 0 and 2
    // share the rest within a pixel, and the file column must grow with the window.
    for (int width : {900, 1400}) {
        Frame().resize(width, 700);
        // The columns fill the list, whatever width it gets after the window's.
        ASSERT_TRUE(WaitUntil([&] { return header.length() == list.viewport()->width(); }, 5000))
            << width << ": " << header.length() << " != " << list.viewport()->width();
        EXPECT_EQ(header.sectionSize(1), size);
        EXPECT_LE(std::abs(header.sectionSize(0) - header.sectionSize(2)), 1);
        EXPECT_GT(header.sectionSize(0), fileColumn) << "the file names get the room";
        fileColumn = header.sectionSize(0);
    }
    EXPECT_GT(fileColumn, 200);
}

TEST_F(ContentsPanelTest, TheStatusAndTheSliderFollowTheRunningEngine) {
    Open();
    Start(); // the slow page keeps the run going
    CVQDownldInfo& info = *vq::DownloadInfo(Frame());
    Frame().DrainChanges();
    // Tick refreshes the tab from the running engine.
    info.Tick();
    EXPECT_EQ(info.StatusText().toStdString(), VQText(IDS_ENGINE_DOWNLOADING));
    // A level from the ribbon after the start shows on the tab's slider.
    ASSERT_TRUE(Frame().Ribbon());
    // A level set on the ribbon must reach both the run's speedLevel and the tab's slider.
    Frame().Ribbon()->SpeedSlider()->setValue(4);
    info.Tick();
    EXPECT_EQ(info.SpeedSlider()->value(), 4);
    EXPECT_EQ(Doc().Run().speedLevel.load(), 4);
    Frame().Commands().Trigger(VQCommand::kPause);
    Frame().DrainChanges();
    info.Tick();
    EXPECT_EQ(info.StatusText().toStdString(), VQText(IDS_ENGINE_PAUSED));
    Frame().Commands().Trigger(VQCommand::kStop);
    ASSERT_TRUE(WaitUntil([&] { return !Runs(); }));
}

TEST_F(ContentsPanelTest, TheRootOpensAfterEveryFill) {
    Open();
    RunToEnd(); // the run's new tree refills the view
    const QModelIndex root = Panel().Model().RootIndex();
    ASSERT_TRUE(root.isValid());
    EXPECT_TRUE(Panel().Tree()->isExpanded(root));
    EXPECT_EQ(Panel().Tree()->currentIndex(), root);
    EXPECT_TRUE(Shown("/a.html"));
}

TEST_F(ContentsPanelTest, AddUrlFilterTakesTheSelectedNodesAddress) {
    Open();
    RunToEnd();
    // The dialog must be prefilled with x.gif's address, and the stored filter takes the file name
    // from it.
    ASSERT_TRUE(Panel().SelectNode(IdOf("/x.gif")));
    CVQModalAnswerer answers;
    QString offered;
    answers.Handle([&offered](QWidget* modal) {
        auto* dialog = qobject_cast<CVQUrlFilterDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        offered = dialog->UrlField()->text();
        dialog->accept();
    });
    Frame().Commands().Trigger(VQCommand::kAddUrlFilter);
    EXPECT_TRUE(answers.AllAnswered());
    EXPECT_EQ(offered.toStdString(), server.Url("/x.gif"));
    ASSERT_EQ(Doc().Settings()->urlFilter.size(), 1u);
    EXPECT_EQ(Doc().Settings()->urlFilter.front().file, "x.gif");
}

TEST_F(ContentsPanelTest, TheEditCommandsActOnTheTreeThatHasTheFocus) {
    Open();
    RunToEnd();
    auto* projects = Frame().findChild<CVQProjectsPanel*>();
    ASSERT_NE(projects, nullptr);
    QApplication::setActiveWindow(&Frame());
    ASSERT_TRUE(Panel().SelectNode(IdOf("/a.html")));
    auto focusOn = [this](CVQMainFrame::VQPane pane, QWidget* tree) {
        Frame().Pane(pane)->raise();
        tree->setFocus();
        return WaitUntil([tree] { return QApplication::focusWidget() == tree; }, 5000);
    };
    // The clipboard is set beforehand, so a Copy acted on by the contents tree would show as
    // a.html's address.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // On the projects tree "Copy" is the projects tree's: the contents tree stays out of it.
    ASSERT_TRUE(focusOn(CVQMainFrame::VQPane::kProjects, projects->Tree()));
    Frame().Commands().Trigger(VQCommand::kCopy);
    EXPECT_NE(QGuiApplication::clipboard()->text().toStdString(), server.Url("/a.html"));
    ASSERT_TRUE(focusOn(CVQMainFrame::VQPane::kContents, Panel().Tree()));
    Frame().Commands().Trigger(VQCommand::kCopy);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), server.Url("/a.html"));
}

TEST_F(ContentsPanelTest, AbortFileDownloadGivesUpTheSlowTransferOnly) {
    withBigFile = true;
    // A single thread, so the only transfer shown is big.zip's, and a.html has to wait behind it.
    Open([](CVQPrjSettings& s) { s.threads = 1; });
    slowMs = 0;
    Start();
    ASSERT_TRUE(WaitUntil([&] { return bigSending.load(); }));
    ASSERT_TRUE(Runs());
    CVQDownldInfo& info = *vq::DownloadInfo(Frame());
    // The row of the transfer, as the user sees it.
    int worker = -1;
    ASSERT_TRUE(WaitUntil([&] {
        Frame().DrainChanges();
        for (int i = 0; i < info.List()->topLevelItemCount(); ++i)
            if (info.List()->topLevelItem(i)->text(0).endsWith("big.zip"))
                worker = info.List()->topLevelItem(i)->data(0, Qt::UserRole).toInt();
        return worker >= 0;
    }));
    QElapsedTimer timer;
    timer.start();
    info.AbortFile(worker);
    ASSERT_TRUE(WaitUntil([&] { return !Runs(); }));
    // Ending well under the 12.8 seconds of the whole file shows that the transfer was given up,
    // not finished. big.zip ends as an error while a.html is still downloaded.
    EXPECT_LT(timer.elapsed(), 10000) << "the file alone takes about 13 s";
    const CVQDocNode* big = Doc().Tree().FindByAddress(server.Url("/big.zip"));
    const CVQDocNode* a = Doc().Tree().FindByAddress(server.Url("/a.html"));
    ASSERT_TRUE(big && a);
    EXPECT_EQ(big->status, kStatusError);
    EXPECT_EQ(a->status, kStatusDownloaded);
}

} // namespace

// "Convert this Branch links" asks for the scope, keeps the answer and rewrites the pages of the
// selected branch only; Cancel in the dialog converts nothing.
TEST_F(ContentsPanelTest, ConvertThisBranchRewritesTheBranchOnlyInTheScopeChosen) {
    Open();
    RunToEnd();
    const std::uint32_t pageId = IdOf("/a.html");
    std::string startFile, pageFile;
    {
        std::lock_guard lock(Doc().TreeLock());
        startFile = std::string(Doc().Tree().Root()->firstChild.load()->LocalPath());
        pageFile = std::string(Doc().Tree().NodeById(pageId)->LocalPath());
    }
    // Both pages link to the server again, as pages stored before a conversion do.
    const std::string serverLink = "<a href=\"" + server.Url("/b.html") + "\">b</a>";
    // Both stored pages are overwritten with an absolute link to the server, so a conversion has
    // something to rewrite.
    for (const std::string& file : {startFile, pageFile})
        vq::test::WriteFile(file, serverLink);
    // With the scope preset to new files, the dialog's "new" choice must open checked.
    Doc().Run().conversionScope = kConvertNewFiles;

    // The handler checks the dialog's title and the preset choice, clicks the radio button
    // matching scopeText, then presses OK or Cancel, found by their texts.
    auto choose = [this](CVQModalAnswerer& answers, int scopeText, bool ok) {
        answers.Handle([=](QWidget* modal) {
            EXPECT_EQ(modal->windowTitle(), vq::UiText(IDS_CONVERT_SCOPE_TITLE));
            for (QRadioButton* button : modal->findChildren<QRadioButton*>()) {
                if (button->text() == vq::UiText(IDS_CONVERT_SCOPE_NEW)) {
                    EXPECT_TRUE(button->isChecked()) << "preset from the project's scope";
                }
                if (button->text() == vq::UiText(scopeText))
                    button->click();
            }
            const QString close = vq::UiText(ok ? IDS_BUTTON_OK : IDS_BUTTON_CANCEL);
            for (QPushButton* button : modal->findChildren<QPushButton*>())
                if (button->text() == close)
                    button->click();
        });
    };
    ASSERT_TRUE(Panel().SelectNode(pageId));
    {
        CVQModalAnswerer answers;
        choose(answers, IDS_CONVERT_SCOPE_ALL, false);
        Frame().Commands().Trigger(VQCommand::kConvertBranch);
        EXPECT_TRUE(answers.AllAnswered());
    }
    // Cancel leaves the page as written.
    EXPECT_EQ(vq::test::ReadFile(pageFile), serverLink) << "cancelled";
    {
        CVQModalAnswerer answers;
        choose(answers, IDS_CONVERT_SCOPE_ALL, true);
        Frame().Commands().Trigger(VQCommand::kConvertBranch);
        EXPECT_TRUE(answers.AllAnswered());
    }
    // The link in a.html's file becomes relative. The start page lies outside the branch and keeps
    // the server link, and the chosen scope is stored in the run.
    EXPECT_EQ(vq::test::ReadFile(pageFile), "<a href=\"b.html\">b</a>");
    EXPECT_EQ(vq::test::ReadFile(startFile), serverLink) << "outside the branch";
    EXPECT_EQ(Doc().Run().conversionScope, kConvertAllFiles);
}
