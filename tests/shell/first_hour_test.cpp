// A new user's first hour in the real window: a project made with the wizard and downloaded from
// a loopback site, its whole tree in the Contents pane, the log of an opened copy, the wizard's
// keys and Cancel, a download stopped and continued, the question before a project is deleted,
// the window's place and what the browser shows of a missing page and of a link under the pointer.
#include "core/engine/tree_counts.h"
#include "core/project/doc.h"
#include "core/project/text_format.h"
#include "core/resources/string_ids.h"
#include "desktop/model/projects_list.h"
#include "desktop/shell/browser/browser_view.h"
#include "desktop/shell/contents/contents_panel.h"
#include "desktop/shell/contents/contents_views.h"
#include "desktop/shell/download_info/download_info.h"
#include "desktop/shell/panes/log_edit.h"
#include "desktop/shell/panes/log_panel.h"
#include "desktop/shell/panes/project_tree.h"
#include "desktop/shell/panes/projects_model.h"
#include "desktop/shell/panes/projects_panel.h"
#include "desktop/shell/ribbon/ribbon_bar.h"
#include "desktop/shell/settings/project_wizard.h"
#include "desktop/shell/ui_text.h"
#include "platform/registry.h"
#include "tests/shell/fake_browser_control.h"
#include "tests/shell/filtered_project.h"
#include "tests/shell/window_fixture.h"
#include "tests/support/http_test_server.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/test_gate.h"
#include "tests/support/test_site.h"

#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <fstream>
#include <memory>
#include <mutex>

namespace {

class FirstHourTest : public CVQWindowFixture {
protected:
    CVQContentsPanel& Contents() { return *vq::ContentsPanel(Frame()); }
    QString LogText() { return Frame().LogPanel()->Edit()->toPlainText(); }

    // Types into whatever has the keyboard focus in window, as a user does.
    static void Type(QWidget* window, const QString& text) {
        QTest::keyClicks(Focused(window), text);
    }
    static void Press(QWidget* window, Qt::Key key) { QTest::keyClick(Focused(window), key); }
    static QWidget* Focused(QWidget* window) {
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        QWidget* focus = window->focusWidget();
        EXPECT_NE(focus, nullptr) << "nothing in the window has the keyboard focus";
        return focus ? focus : window;
    }

    // "New Project" through the wizard as a user types it: the title "site", the address url,
    // the copy to go to folder. The project is saved there and opened.
    void MakeProjectWithTheWizard(const QString& url, const std::string& folder) {
        CVQModalAnswerer answerer;
        QString titleWhileAsked;
        answerer.Handle([&](QWidget* modal) {
            auto* wizard = qobject_cast<CVQPrjWiz*>(modal);
            ASSERT_NE(wizard, nullptr);
            // Enter goes on from the welcome page; the title and the address are typed where the
            // focus is.
            Press(wizard, Qt::Key_Return);
            ASSERT_EQ(wizard->Page(), VQWizPage::kTitle);
            Type(wizard, QStringLiteral("site"));
            Press(wizard, Qt::Key_Return);
            Press(wizard, Qt::Key_Return); // the address is typed
            ASSERT_EQ(wizard->Page(), VQWizPage::kUrl);
            Type(wizard, url);
            Press(wizard, Qt::Key_Return);
            Press(wizard, Qt::Key_Return); // no user and password
            ASSERT_EQ(wizard->Page(), VQWizPage::kDirectory);
            auto* directory = wizard->findChild<QLineEdit*>(QStringLiteral("VQ_PROJECT_DIR"));
            directory->setText(QString::fromStdString(folder));
            Press(wizard, Qt::Key_Return);
            Press(wizard, Qt::Key_Return); // the default options
            ASSERT_EQ(wizard->Page(), VQWizPage::kFinish);
            wizard->FinishButton()->click();
        });
        // A further window (a Save dialog) is a fault: it is closed and counted.
        answerer.Handle([&](QWidget* modal) {
            titleWhileAsked = modal->windowTitle();
            QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
        });
        Commands().Trigger(VQCommand::kNew);
        ASSERT_TRUE(Frame().Host().IsOpen());
        EXPECT_FALSE(answerer.AllAnswered())
            << "a further window asked: " << titleWhileAsked.toStdString();
        // Saved where the wizard said the copy goes, named after the title.
        EXPECT_EQ(Frame().Host().Doc()->PathName(), folder + "site.vqp");
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(folder + "site.vqp")));
        EXPECT_EQ(Frame().windowTitle(), vq::UiFormat(IDS_TITLE_FORMAT, QStringLiteral("site")));
    }

    // The children of a node in the core's tree, in their order.
    std::vector<std::uint32_t> CoreChildren(std::uint32_t id) {
        CVQDoc& doc = *Frame().Host().Doc();
        std::vector<std::uint32_t> ids;
        std::lock_guard lock(doc.TreeLock());
        const CVQDocNode* node = doc.Tree().NodeById(id);
        for (const CVQDocNode* c = node ? node->firstChild.load() : nullptr; c; c = c->next)
            ids.push_back(c->id);
        return ids;
    }

    // Opens every branch in the view as a user clicks its arrow, and compares its rows with the
    // core's children, all the way down; the number of nodes compared.
    std::size_t ExpectViewMatchesTree(const QModelIndex& index) {
        QTreeView* view = Contents().Tree();
        CVQContentsModel& model = Contents().Model();
        view->expand(index);
        const std::uint32_t id = model.NodeId(index);
        const std::vector<std::uint32_t> core = CoreChildren(id);
        std::vector<std::uint32_t> shown;
        for (int row = 0; row < model.rowCount(index); ++row)
            shown.push_back(model.NodeId(model.index(row, 0, index)));
        EXPECT_EQ(shown, core) << "children of node " << id;
        std::size_t compared = 1;
        for (int row = 0; row < model.rowCount(index); ++row)
            compared += ExpectViewMatchesTree(model.index(row, 0, index));
        return compared;
    }
};

TEST_F(FirstHourTest, AProjectMadeWithTheWizardShowsItsWholeTreeAfterItsFirstDownload) {
    CVQTestHttpServer server;
    CVQTestSite site(3);
    site.ServeOn(server);
    server.Start();
    const QString url = QString::fromStdString(server.Url("/"));
    const std::string folder = dir.File("My Downloads/site/");
    Start();

    MakeProjectWithTheWizard(url, folder);
    if (HasFatalFailure())
        return;

    Commands().Trigger(VQCommand::kStart);
    ASSERT_TRUE(Frame().Host().DownloadRuns());
    ASSERT_TRUE(WaitUntil([&] { return !Frame().Host().DownloadRuns(); }));
    Frame().DrainChanges();
    EXPECT_EQ(Frame().Host().Doc()->Settings()->runState, kRunCompleted);

    // The start page's arrow opens its links.
    CVQContentsModel& model = Contents().Model();
    const QModelIndex start = model.index(0, 0, model.RootIndex());
    ASSERT_TRUE(start.isValid());
    Contents().Tree()->setCurrentIndex(start);
    QTest::keyClick(Contents().Tree(), Qt::Key_Right);
    EXPECT_TRUE(Contents().Tree()->isExpanded(start));
    EXPECT_GT(model.rowCount(start), 1);
    // Every node of the core's tree has its row, under its parent, in its order.
    EXPECT_EQ(ExpectViewMatchesTree(model.RootIndex()),
              Frame().Host().Doc()->Tree().NodeCount() + 1); // the root too
}

// The copy's figures in the Download Info tab are those of its tree, after a stop partway and a
// continued run.
TEST_F(FirstHourTest, AStoppedDownloadContinuedShowsTheFiguresOfItsTree) {
    CVQTestHttpServer server;
    CVQTestSite site(3);
    const auto gate = std::make_shared<CVQTestGate>();
    std::mutex holdLock;
    bool holding = true; // the first run waits at the second folder, until it is stopped
    site.HoldAt(gate, [&](const std::string& target) {
        std::lock_guard lock(holdLock);
        return holding && target.starts_with("/d1/");
    });
    site.ServeOn(server);
    server.Start();
    Start();
    MakeProjectWithTheWizard(QString::fromStdString(server.Url("/")),
                             dir.File("My Downloads/site/"));
    ASSERT_FALSE(HasFatalFailure());
    CVQDoc& doc = *Frame().Host().Doc();
    auto& info = *Frame().findChild<CVQDownldInfo*>();
    const auto runEnded = [&] {
        return WaitUntil([&] { return !Frame().Host().DownloadRuns(); }) &&
               WaitUntil([&] { return !info.Figures().Running(); });
    };

    Commands().Trigger(VQCommand::kStart);
    gate->WaitArrived(1);
    Commands().Trigger(VQCommand::kStop);
    {
        std::lock_guard lock(holdLock);
        holding = false;
    }
    // The answers held at the gate go on as the site's own: a refusal would make the engine try
    // the address again in another form.
    gate->Release(100);
    ASSERT_TRUE(runEnded());
    EXPECT_EQ(doc.Settings()->runState, kRunStopped);
    const CVQTreeCounts stopped = vq::CountTree(doc);
    ASSERT_GT(stopped.downloaded, 0u);

    Commands().Trigger(VQCommand::kContinue);
    ASSERT_TRUE(runEnded());
    EXPECT_EQ(doc.Settings()->runState, kRunCompleted);
    const CVQTreeCounts counts = vq::CountTree(doc);
    EXPECT_GT(counts.downloaded, stopped.downloaded) << "the continued run fetched the rest";
    for (const std::string& miss : site.Misses(server))
        ADD_FAILURE() << "asked for " << miss;
    const QString downloaded = QString::number(counts.downloaded);
    EXPECT_EQ(info.CounterText(IDS_INFO_DOWNLOADED), downloaded);
    EXPECT_EQ(info.CounterText(IDS_INFO_PROCESSED), downloaded)
        << "every file handled was kept, in either run";
    EXPECT_EQ(info.CounterText(IDS_INFO_ERRORS),
              QString::number(counts.failed + counts.incomplete));
    EXPECT_EQ(info.CounterText(IDS_INFO_TOTAL_SIZE),
              QString::fromStdString(vq::SizeText(counts.downloadedBytes)));
}

TEST_F(FirstHourTest, CancellingTheWizardKeepsTheOpenProject) {
    SaveProject("http://127.0.0.1:1/");
    const QString path = QString::fromStdString(dir.File("site.vqp"));
    Start();
    ASSERT_TRUE(Frame().OpenProject(path));
    const QString title = Frame().windowTitle();

    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Space}) {
        CVQModalAnswerer answerer;
        QString titleWhileAsked;
        answerer.Handle([&](QWidget* modal) {
            auto* wizard = qobject_cast<CVQPrjWiz*>(modal);
            ASSERT_NE(wizard, nullptr);
            titleWhileAsked = Frame().windowTitle();
            Press(wizard, Qt::Key_Return);
            // A space typed into the title stays there; it does not press Next.
            Type(wizard, QStringLiteral("my site"));
            EXPECT_EQ(wizard->Page(), VQWizPage::kTitle);
            EXPECT_EQ(wizard->findChild<QLineEdit*>(QStringLiteral("VQ_TITLE"))->text(),
                      QStringLiteral("my site"));
            if (key == Qt::Key_Escape)
                Press(wizard, Qt::Key_Escape);
            else
                wizard->reject(); // the Cancel button
        });
        Commands().Trigger(VQCommand::kNew);
        EXPECT_TRUE(answerer.AllAnswered());
        EXPECT_EQ(titleWhileAsked, title) << "the project stays open while the wizard asks";
        ASSERT_TRUE(Frame().Host().IsOpen());
        EXPECT_EQ(QString::fromStdString(Frame().Host().Doc()->PathName()), path);
        EXPECT_EQ(Frame().windowTitle(), title);
    }
}

TEST_F(FirstHourTest, AnOpenedProjectShowsItsLogWhicheverWayItIsOpened) {
    SaveProject("http://127.0.0.1:1/");
    const std::string path = dir.File("site.vqp");
    const QString qpath = QString::fromStdString(path);
    QStringList lines;
    {
        std::ofstream log(dir.File("site.log"), std::ios::binary);
        for (int i = 1; i <= 7; ++i) {
            lines << QStringLiteral("line %1 of the log").arg(i);
            log << lines.back().toStdString() << "\r\n";
        }
    }
    const QString expected = lines.join(QLatin1Char('\n'));

    struct Way {
        const char* name;
        std::function<void()> open;
    };
    const Way ways[] = {
        {"Open (Ctrl+O)",
         [&] {
             Start();
             CVQModalAnswerer answerer;
             answerer.Handle([&](QWidget* modal) {
                 auto* dialog = qobject_cast<QFileDialog*>(modal);
                 ASSERT_NE(dialog, nullptr);
                 // A name field that already has the focus keeps its text through selectFile,
                 // and the dialog then waits for a name that never comes.
                 if (QWidget* focus = dialog->focusWidget())
                     focus->clearFocus();
                 dialog->selectFile(qpath);
                 QMetaObject::invokeMethod(dialog, "accept");
             });
             Commands().Trigger(VQCommand::kOpen);
         }},
        {"the recent list",
         [&] {
             Start();
             app->AddToRecentProjects(qpath);
             QMenu* recent = nullptr;
             for (QMenu* menu : Frame().Ribbon()->MainButton()->menu()->findChildren<QMenu*>())
                 if (menu->title() == vq::UiText(IDS_MENU_RECENT))
                     recent = menu;
             ASSERT_NE(recent, nullptr);
             emit recent->aboutToShow();
             ASSERT_FALSE(recent->actions().isEmpty());
             recent->actions().front()->trigger();
         }},
        {"the Projects pane",
         [&] {
             Start();
             // Listed by an earlier opening, then closed.
             ASSERT_TRUE(Frame().OpenProject(qpath));
             Commands().Trigger(VQCommand::kClose);
             auto* pane = static_cast<CVQProjectsPanel*>(
                 Frame().Pane(CVQMainFrame::VQPane::kProjects)->widget());
             pane->Tree()->Select(pane->Model().List().FindProject(path));
             pane->LoadSelected();
         }},
        {"the command line", [&] { Start({qpath}); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        way.open();
        ASSERT_TRUE(WaitUntil([&] { return Frame().Host().IsOpen(); }));
        Frame().DrainChanges();
        EXPECT_EQ(LogText(), expected);
        Stop();
    }
}

TEST_F(FirstHourTest, DeleteProjectNamesTheProjectAndEnterKeepsIt) {
    SaveProject("http://127.0.0.1:1/");
    const std::string path = dir.File("site.vqp");
    std::ofstream(dir.File("site.log")) << "a line\r\n";
    Start();
    ASSERT_TRUE(Frame().OpenProject(QString::fromStdString(path)));

    CVQModalAnswerer answerer;
    answerer.Handle([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->text().contains(QString::fromStdString(path)))
            << box->text().toStdString();
        QTest::keyClick(box, Qt::Key_Return);
    });
    Commands().Trigger(VQCommand::kDeleteProject);
    EXPECT_TRUE(answerer.AllAnswered());
    for (const char* name : {"site.vqp", "site.log"})
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(dir.File(name)))) << name;
    EXPECT_TRUE(Frame().Host().IsOpen());
}

TEST_F(FirstHourTest, ARestoredWindowStaysOnTheScreen) {
    // Saved at another scale or on a larger screen: wider and higher than this screen.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    {
        CVQRegistry registry(registryPath);
        registry.WriteInt("Desktop", "ShowState", CVQWindowState::kShowNormal);
        registry.WriteInt("Desktop", "Left", 40);
        registry.WriteInt("Desktop", "Top", 30);
        registry.WriteInt("Desktop", "Right", 40 + screen.width() * 3 / 2);
        registry.WriteInt("Desktop", "Bottom", 30 + screen.height() * 3 / 2);
        registry.Flush();
    }
    Start();
    // As large as the screen, or as the window can be made small, and its corner on the screen.
    const QRect placed = Frame().geometry();
    const QSize least = Frame().minimumSizeHint();
    EXPECT_LE(placed.width(), std::max(screen.width(), least.width()));
    EXPECT_LE(placed.height(), std::max(screen.height(), least.height()));
    EXPECT_TRUE(screen.contains(placed.topLeft()));
}

TEST_F(FirstHourTest, TheBrowserShowsTheMissingPagesAddressAndAHoveredLinksAddress) {
    const CVQFilteredProject project = MakeFilteredProject(dir.Path());
    Start();
    ASSERT_TRUE(Frame().OpenProject(QString::fromStdString(project.projectFile)));
    CVQFakeBrowserControl* browser = CVQFakeBrowserControl::Last();
    auto* address = Frame().Browser()->findChild<QComboBox*>();
    ASSERT_NE(address, nullptr);

    const QUrl missing = QUrl::fromLocalFile(QString::fromStdString(project.missingFile));
    Frame().ShowPage(missing);
    browser->navigations.clear();
    browser->Finish(missing, CVQBrowserControl::VQLoadError::kResourceNotFound);
    ASSERT_EQ(browser->navigations.size(), 1u) << "the offline error page";
    emit browser->UrlChanged(browser->navigations.front());
    EXPECT_EQ(address->currentText(), missing.toDisplayString());
    // Another page shows its own address again.
    const QUrl other(QStringLiteral("http://127.0.0.1:1/other.html"));
    emit browser->UrlChanged(other);
    EXPECT_EQ(address->currentText(), other.toDisplayString());

    Frame().statusBar()->showMessage(QStringLiteral("Ready"));
    emit browser->LinkHovered(QUrl(QStringLiteral("http://127.0.0.1:1/next.html")));
    EXPECT_EQ(Frame().statusBar()->currentMessage(),
              QStringLiteral("http://127.0.0.1:1/next.html"));
    emit browser->LinkHovered(QUrl());
    EXPECT_EQ(Frame().statusBar()->currentMessage(), QStringLiteral("Ready"));
}

} // namespace
