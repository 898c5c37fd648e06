// The desktop program's window driven as a user drives it: commands clicked, the core's state and
// the files on disk checked. The browser is a stand-in; everything else is the program's own.
#include "core/engine/download_engine.h"
#include "core/engine/error_page.h"
#include "core/project/doc.h"
#include "desktop/shell/app.h"
#include "desktop/shell/browser/browser_view.h"
#include "desktop/shell/command_set.h"
#include "desktop/shell/contents/contents_panel.h"
#include "desktop/shell/contents/contents_views.h"
#include "desktop/shell/dialogs/countdown_dlg.h"
#include "desktop/shell/dialogs/options_dlg.h"
#include "desktop/shell/help_window.h"
#include "desktop/shell/main_frame.h"
#include "desktop/shell/panes/log_edit.h"
#include "desktop/shell/panes/log_panel.h"
#include "desktop/shell/panes/project_tree.h"
#include "desktop/shell/panes/projects_panel.h"
#include "desktop/shell/ribbon/ribbon_bar.h"
#include "desktop/shell/ribbon/ribbon_field.h"
#include "platform/registry.h"
#include "tests/shell/fake_browser_control.h"
#include "tests/shell/filtered_project.h"
#include "tests/support/http_test_server.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/qt_wait.h"
#include "tests/support/temp_dir.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Each test gets its own temporary folder, configuration file and loopback HTTP server. The
// program is created only when the test calls Start, with browser controls from
// CVQFakeBrowserControl's factory.
class MainFrameTest : public ::testing::Test {
protected:
    MainFrameTest() {
        // The program's data folder is moved into the temporary folder, so the trash and the error
        // pages checked below are found under dir/data.
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir.File("data")));
        // A shutdown the tests ask for is refused.
        qputenv("VELLOQUIN_SHUTDOWN_COMMAND", "false");
        // The start-up prompts and the update check are turned off before the program reads the
        // configuration. Flush writes the file so the first Start sees these values.
        CVQRegistry registry(registryPath);
        for (const char* name : {"FirstRun", "ShowTips", "AutoLoad", "CheckUpdates"})
            registry.WriteInt("Options", name, 0);
        registry.Flush();
        // Three pages; the second waits a while when asked, so that a run can be caught running.
        server.Content("/", "<a href=\"a.html\">a</a> <a href=\"slow.html\">s</a>", "text/html");
        // Pages the site has lost answer 404 (lostPages), changed by value while the server runs.
        server.Get("/a.html", [this](const httplib::Request&, httplib::Response& response) {
            // Read anew at every request, so a change takes effect on the next run without
            // restarting the server. Being atomic, it can be set by the test while the server's
            // thread reads it.
            if (lostPages.load() >= 1)
                response.status = 404;
            else
                response.set_content("<p>a</p>", "text/html");
        });
        server.Get("/slow.html", [this](const httplib::Request&, httplib::Response& response) {
            // Left at 3000 ms, a run is still going when the test looks. Tests that want a quick
            // run set slowMs to 0 before starting.
            std::this_thread::sleep_for(std::chrono::milliseconds(slowMs.load()));
            if (lostPages.load() >= 2)
                response.status = 404;
            else
                response.set_content("<p>slow</p>", "text/html");
        });
        // The routes are registered before the server starts.
        server.Start();
    }

    ~MainFrameTest() override {
        // Tests that already shut the program down reset app, and then this teardown does nothing.
        // Otherwise the window is closed before ExitInstance.
        if (app) {
            if (app->MainFrame())
                app->MainFrame()->close();
            app->ExitInstance();
        }
    }

    CVQMainFrame& Start(const QStringList& arguments = {}) {
        // A new CVQApp with its own registry object on the same file and a fresh browser factory.
        // InitInstance takes the command line, and processEvents runs the work it posted.
        app = std::make_unique<CVQApp>(std::make_unique<CVQRegistry>(registryPath),
                                       CVQFakeBrowserControl::Factory());
        app->InitInstance(arguments);
        QApplication::processEvents();
        return *app->MainFrame();
    }

    void Restart() {
        // Close and ExitInstance come before the app is destroyed, so what the program stores at
        // exit is in the file that the next Start reads.
        app->MainFrame()->close();
        app->ExitInstance();
        app.reset();
        Start();
    }

    // A project file of the loopback site, saved at dir/site.vqp.
    std::string MakeProject(const std::function<void(CVQPrjSettings&)>& edit = {}) {
        // The project is written by a CVQDoc of its own, outside the running program. Its start
        // page is the server's root and its files go under dir/save/. edit runs last and may
        // override these.
        CVQProgramOptions options;
        CVQDoc doc(options);
        doc.NewProject();
        doc.EditSettings([&](CVQPrjSettings& settings) {
            settings.startUrl = {server.Url("/")};
            settings.projectDir = dir.File("save/");
            settings.title = "site";
            if (edit)
                edit(settings);
        });
        const std::string path = dir.File("site.vqp");
        EXPECT_TRUE(doc.Save(path));
        return path;
    }

    CVQMainFrame& Frame() { return *app->MainFrame(); }
    CVQCommandSet& Commands() { return Frame().Commands(); }
    bool Enabled(VQCommand command) { return Commands().Action(command)->isEnabled(); }
    bool Runs() { return Frame().Host().DownloadRuns(); }

    // Loads the saved project anew. A result of -1 tells a file that could not be loaded apart
    // from any run state.
    static int SavedRunState(const std::string& path) {
        CVQProgramOptions options;
        CVQDoc doc(options);
        return doc.Load(path) ? doc.Settings()->runState : -1;
    }

    CVQTempDir dir;
    const std::string registryPath = dir.File("config/Velloquin.conf");
    CVQTestHttpServer server;
    // How many milliseconds slow.html sleeps before it answers.
    std::atomic<int> slowMs{3000};
    std::atomic<int> lostPages{0}; // 1: a.html answers 404; 2: slow.html too
    // Empty until Start. Restart and some tests reset it.
    std::unique_ptr<CVQApp> app;
};

TEST_F(MainFrameTest, CommandsFollowTheProjectAndTheRun) {
    CVQMainFrame& frame = Start();
    // For each command: whether it is enabled with no project, with a project open, and while a
    // download runs.
    struct {
        VQCommand command;
        bool none, open, running;
    } const table[] = {
        {VQCommand::kOpen, true, true, true},      {VQCommand::kClose, false, true, true},
        {VQCommand::kStart, false, true, false},   {VQCommand::kStop, false, false, true},
        {VQCommand::kPause, false, false, true},   {VQCommand::kSettings, false, true, false},
        {VQCommand::kSaveAs, false, true, false},  {VQCommand::kSave, false, true, true},
        {VQCommand::kRecord, true, true, false},   {VQCommand::kOptions, true, true, true},
        {VQCommand::kConvert, false, true, false}, {VQCommand::kBrowseFiles, false, true, true},
    };
    // The command's number is printed so that a failing row can be found.
    for (const auto& row : table)
        EXPECT_EQ(Enabled(row.command), row.none) << static_cast<int>(row.command);

    const std::string path = MakeProject();
    ASSERT_TRUE(frame.OpenProject(QString::fromStdString(path)));
    for (const auto& row : table)
        EXPECT_EQ(Enabled(row.command), row.open) << static_cast<int>(row.command);

    // kStartNew begins the run at once, so Runs is already true when the trigger returns.
    Commands().Trigger(VQCommand::kStartNew);
    ASSERT_TRUE(Runs());
    for (const auto& row : table)
        EXPECT_EQ(Enabled(row.command), row.running) << static_cast<int>(row.command);

    // Stop: the run ends, the window sees it and saves the run state for a later continue.
    Commands().Trigger(VQCommand::kStop);
    // Stopping takes effect some time after the trigger, so the test waits for the run to end.
    ASSERT_TRUE(WaitUntil([&] { return !Runs(); }));
    EXPECT_TRUE(Enabled(VQCommand::kStart));
    // The saved project file, read anew, records the stopped state.
    EXPECT_EQ(SavedRunState(path), kRunStopped);
}

TEST_F(MainFrameTest, ADownloadFillsTheLogPaneAndTheStatusBar) {
    // With no delay the run completes on its own, and the file records it as completed.
    slowMs = 0;
    CVQMainFrame& frame = Start();
    const std::string path = MakeProject();
    ASSERT_TRUE(frame.OpenProject(QString::fromStdString(path)));
    Commands().Trigger(VQCommand::kStartNew);
    ASSERT_TRUE(WaitUntil([&] { return !Runs(); }));
    EXPECT_EQ(SavedRunState(path), kRunCompleted);
    EXPECT_FALSE(frame.LogPanel()->Edit()->toPlainText().isEmpty());
    // The stored first page is what "Browse Files" shows.
    Commands().Trigger(VQCommand::kBrowseFiles);
    ASSERT_FALSE(CVQFakeBrowserControl::Last()->navigations.empty());
    const QUrl shown = CVQFakeBrowserControl::Last()->navigations.back();
    EXPECT_TRUE(shown.isLocalFile());
    EXPECT_TRUE(QFileInfo::exists(shown.toLocalFile()));

    // The figures and words of that run belong to its project: closed, the window is "Ready".
    const auto totals = [&] {
        QString text;
        for (const QLabel* label : frame.statusBar()->findChildren<QLabel*>())
            text += label->text();
        return text;
    };
    // The totals can appear after the run has ended, hence the wait for Found before closing.
    ASSERT_TRUE(WaitUntil([&] { return totals().contains("Found"); }));
    Commands().Trigger(VQCommand::kClose);
    ASSERT_FALSE(frame.Host().IsOpen());
    EXPECT_EQ(frame.statusBar()->currentMessage(), "Ready");
    EXPECT_FALSE(totals().contains("Found")) << totals().toStdString();
}

TEST_F(MainFrameTest, ClosingTheWindowDuringARunStopsItAndSavesTheProject) {
    CVQMainFrame& frame = Start();
    const std::string path = MakeProject();
    ASSERT_TRUE(frame.OpenProject(QString::fromStdString(path)));
    Commands().Trigger(VQCommand::kStartNew);
    ASSERT_TRUE(Runs());
    // The slow page is on its way.
    ASSERT_TRUE(WaitUntil([&] { return server.CountRequests("/slow.html") > 0; }));
    // slow.html takes 3000 ms, so the close comes while a page is still being fetched. It has to
    // succeed within 10 seconds, leave no project open and save the run as stopped.
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(frame.close());
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_FALSE(frame.Host().IsOpen());
    EXPECT_EQ(SavedRunState(path), kRunStopped);
}

TEST_F(MainFrameTest, ClosingTheWindowDuringTheCountdownEndsItAtOnce) {
    slowMs = 0;
    CVQMainFrame& frame = Start();
    const std::string path = MakeProject();
    ASSERT_TRUE(frame.OpenProject(QString::fromStdString(path)));
    CVQStartRequest request;
    request.type = kDownloadNew;
    request.convert = true; // the conversion pass, and its countdown, follow the download
    ASSERT_TRUE(frame.Host().StartDownload(request));
    // The countdown dialog appears after the download and before the conversion.
    ASSERT_TRUE(WaitUntil([&] { return frame.findChild<CVQCountdownDlg*>() != nullptr; }));
    QElapsedTimer timer;
    timer.start();
    // Closing has to end the countdown rather than wait it out, within 5 seconds, with the project
    // closed.
    EXPECT_TRUE(frame.close());
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_FALSE(frame.Host().IsOpen());
    CVQProgramOptions options;
    CVQDoc saved(options);
    ASSERT_TRUE(saved.Load(path));
    // The saved tree keeps at least three nodes, as many as the site has pages.
    EXPECT_GE(saved.Tree().NodeCount(), 3u);
}

// A page the site lost is one of three stored files: more than a user expects to lose, so the
// window asks first, No preset, and Yes moves the file to the trash.
TEST_F(MainFrameTest, TheWindowAsksBeforeOutdatedFilesGoToTheTrash) {
    slowMs = 0;
    CVQMainFrame& frame = Start();
    const std::string path = MakeProject();
    ASSERT_TRUE(frame.OpenProject(QString::fromStdString(path)));
    CVQStartRequest request;
    request.type = kDownloadNew;
    // A first, complete run stores a.html under dir/save.
    ASSERT_TRUE(frame.Host().StartDownload(request));
    ASSERT_TRUE(WaitUntil([&] { return !Runs(); }));
    const std::string stored = dir.File("save/a.html");
    ASSERT_TRUE(fs::exists(stored));

    // From now on a.html answers 404, so the second run finds one stored file gone from the site.
    lostPages = 1;
    ASSERT_TRUE(frame.Host().StartDownload(request));
    QMessageBox* box = nullptr;
    // The question is polled for, since it comes while the download runs.
    ASSERT_TRUE(WaitUntil([&] { return (box = frame.findChild<QMessageBox*>()) != nullptr; }));
    EXPECT_TRUE(box->text().startsWith("1 stored files no longer exist on the web site"))
        << box->text().toStdString();
    // No is the default button, and the run waits for an answer with the file still in place.
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
    EXPECT_TRUE(Runs()) << "the download waits for the answer";
    EXPECT_TRUE(fs::exists(stored));
    // Yes moves the file into the trash inside the data folder, where it appears as files/a.html.
    box->button(QMessageBox::Yes)->click();
    ASSERT_TRUE(WaitUntil([&] { return !Runs(); }));
    EXPECT_FALSE(fs::exists(stored));
    EXPECT_TRUE(fs::exists(dir.File("data/Trash/files/a.html")));

    // A run nobody watches is not held up by the question: the file stays.
    lostPages = 2;
    // unattended marks the run as one nobody watches. With slow.html lost too, no box appears and
    // its stored file stays.
    request.unattended = true;
    ASSERT_TRUE(frame.Host().StartDownload(request));
    ASSERT_TRUE(WaitUntil([&] { return !Runs(); }));
    EXPECT_EQ(frame.findChild<QMessageBox*>(), nullptr);
    EXPECT_TRUE(fs::exists(dir.File("save/slow.html")));
}

// The command line's follow-ups at the end of a download, and none after the user's stop.
TEST_F(MainFrameTest, TheCommandLineDecidesWhatFollowsTheDownload) {
    slowMs = 0;
    const std::string path = MakeProject();
    const QString project = QString::fromStdString(path);

    {
        // Each block starts its own program and shuts it down by hand, so that the next Start
        // begins clean.
        SCOPED_TRACE("-D -E closes the program after the download");
        CVQMainFrame& frame = Start({project, "-D", "-E"});
        // -D starts the download and -E closes the window once it completes. The project is saved
        // as completed.
        ASSERT_TRUE(WaitUntil([&] { return !frame.isVisible(); }));
        EXPECT_EQ(SavedRunState(path), kRunCompleted);
        app->ExitInstance();
        app.reset();
    }
    {
        SCOPED_TRACE("-D -E -SHUT counts down first; Cancel keeps the program running");
        CVQModalAnswerer answerer;
        // The countdown is the modal the answerer sees, and rejecting it is the Cancel. The
        // lower-case -d, -e and -shut are accepted too.
        answerer.Handle([](QWidget* countdown) { static_cast<QDialog*>(countdown)->reject(); });
        CVQMainFrame& frame = Start({project, "-d", "-e", "-shut"});
        // Waits both for the countdown to be answered and for the run to end.
        ASSERT_TRUE(WaitUntil([&] { return answerer.AllAnswered() && !Runs(); }));
        QApplication::processEvents();
        EXPECT_TRUE(frame.isVisible());
        EXPECT_TRUE(frame.Host().IsOpen());
        frame.close();
        app->ExitInstance();
        app.reset();
    }
    {
        SCOPED_TRACE("-D without -E or -SHUT: nothing follows");
        // With only -D, the run ends, the project stays open and the window stays shown.
        CVQMainFrame& frame = Start({project, "-D"});
        ASSERT_TRUE(WaitUntil([&] { return !Runs() && frame.Host().IsOpen(); }));
        QApplication::processEvents();
        EXPECT_TRUE(frame.isVisible());
    }
}

TEST_F(MainFrameTest, ADownloadStoppedByTheUserGetsNoFollowUp) {
    // The same -D -E that closes the window after a completed run.
    CVQMainFrame& frame = Start({QString::fromStdString(MakeProject()), "-D", "-E"});
    // A request for slow.html shows the run is under way before Stop is triggered.
    ASSERT_TRUE(WaitUntil([&] { return server.CountRequests("/slow.html") > 0; }));
    Commands().Trigger(VQCommand::kStop);
    ASSERT_TRUE(WaitUntil([&] { return !Runs(); }));
    QApplication::processEvents();
    // A stopped run gets no -E, so the window is still shown.
    EXPECT_TRUE(frame.isVisible());
}

TEST_F(MainFrameTest, TheSurfaceSwitchesAtOnceAndSurvivesARestart) {
    CVQMainFrame& frame = Start();
    ASSERT_TRUE(frame.UsesRibbon());
    // With the ribbon on, the menu widget is the ribbon, and one of its tool buttons carries the
    // Start action.
    auto* ribbon = qobject_cast<CVQRibbonBar*>(frame.menuWidget());
    ASSERT_NE(ribbon, nullptr);
    QAction* start = Commands().Action(VQCommand::kStart);
    const auto buttons = ribbon->findChildren<QToolButton*>();
    EXPECT_TRUE(std::any_of(buttons.begin(), buttons.end(),
                            [&](QToolButton* b) { return b->defaultAction() == start; }));

    Commands().Action(VQCommand::kUseRibbon)->trigger(); // unchecks it
    ASSERT_FALSE(frame.UsesRibbon());
    // With the ribbon off, the menu widget is a QMenuBar. Start has to be in one of its menus and
    // on the main toolbar.
    auto* menus = qobject_cast<QMenuBar*>(frame.menuWidget());
    ASSERT_NE(menus, nullptr);
    bool inMenu = false;
    for (QAction* menu : menus->actions())
        inMenu = inMenu || (menu->menu() && menu->menu()->actions().contains(start));
    EXPECT_TRUE(inMenu);
    EXPECT_TRUE(frame.MainToolBar()->actions().contains(start));

    Restart();
    EXPECT_FALSE(Frame().UsesRibbon());
    EXPECT_NE(qobject_cast<QMenuBar*>(Frame().menuWidget()), nullptr);
}

TEST_F(MainFrameTest, TheRibbonTakesOnlyConnectionCountsInRange) {
    CVQMainFrame& frame = Start();
    const std::string path = MakeProject();
    ASSERT_TRUE(frame.OpenProject(QString::fromStdString(path)));
    CVQRibbonField* threads = nullptr;
    // The connections field is picked out of the ribbon's fields by its kind.
    for (CVQRibbonField* field : frame.Ribbon()->Fields())
        if (field->Field() == VQRibbonField::kThreads)
            threads = field;
    ASSERT_NE(threads, nullptr);
    CVQDoc& doc = *frame.Host().Doc();
    const int before = doc.Settings()->threads;
    // Both 0 and 150 are refused: the setting keeps its value, the field shows that value again
    // and the project is not marked modified.
    for (const char* typed : {"0", "150"}) {
        threads->Edit()->setText(typed);
        // setText does not emit editingFinished in Qt, so the signal is emitted by hand, as if the
        // user had left the field.
        emit threads->Edit()->editingFinished();
        EXPECT_EQ(doc.Settings()->threads, before) << typed;
        EXPECT_EQ(threads->Edit()->text(), QString::number(before));
    }
    EXPECT_FALSE(doc.IsModified());
    // 42 lies in range, so it is taken and the project is marked modified.
    threads->Edit()->setText("42");
    emit threads->Edit()->editingFinished();
    EXPECT_EQ(doc.Settings()->threads, 42);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(MainFrameTest, TheOptionsDialogChangesTheSurfaceAndTheTimers) {
    CVQMainFrame& frame = Start();
    CVQModalAnswerer answerer;
    answerer.Handle([](QWidget* modal) {
        auto* dialog = qobject_cast<CVQOptionsDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        // The ribbon checkbox is found by its label and unchecked before OK.
        for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
            if (box->text() == QStringLiteral("Use Ribbon interface"))
                box->setChecked(false);
        dialog->accept();
    });
    Commands().Trigger(VQCommand::kOptions);
    EXPECT_TRUE(answerer.AllAnswered());
    // Accepting stores the option and switches the window's surface at once.
    EXPECT_FALSE(app->Options().useRibbonUi);
    EXPECT_FALSE(frame.UsesRibbon());
}

// "Change Font..." in the options sets the font of both trees at once; the stored default, a face
// this system lacks, leaves them the program's font.
TEST_F(MainFrameTest, TheTreesTakeTheFontChosenInTheOptions) {
    CVQMainFrame& frame = Start();
    QTreeView* contents = vq::ContentsPanel(frame)->Tree();
    QTreeView* projects = frame.findChild<CVQProjectsPanel*>()->Tree();
    const QFont program = frame.font();
    // Both trees start with the window's font.
    EXPECT_EQ(contents->font(), program);
    EXPECT_EQ(projects->font(), program);

    // A 17-pixel bold face, which the font dialog is given as its current font.
    QFont chosen(QStringLiteral("DejaVu Serif"));
    chosen.setPixelSize(17);
    chosen.setBold(true);
    CVQModalAnswerer answerer;
    CVQModalAnswerer fontAnswerer; // the font dialog opens while the options dialog waits
    answerer.Handle([&](QWidget* modal) {
        auto* dialog = qobject_cast<CVQOptionsDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->ShowPage(CVQOptionsDlg::VQPage::kAdvanced);
        // Installed while the options dialog waits, so the font dialog opened by Change Font is
        // answered by this handler.
        fontAnswerer.Handle([&](QWidget* fonts) {
            auto* fontDialog = qobject_cast<QFontDialog*>(fonts);
            ASSERT_NE(fontDialog, nullptr);
            fontDialog->setCurrentFont(chosen);
            fontDialog->accept();
        });
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Change Font..."))
                button->click();
        dialog->accept();
    });
    Commands().Trigger(VQCommand::kOptions);
    ASSERT_TRUE(answerer.AllAnswered());
    ASSERT_TRUE(fontAnswerer.AllAnswered());
    // The stored height is the negated pixel size, -17, and bold is stored as weight 700.
    EXPECT_EQ(app->Options().fontHeight, -17);
    EXPECT_EQ(app->Options().fontWeight, 700);
    for (QTreeView* tree : {contents, projects}) {
        EXPECT_EQ(QFontInfo(tree->font()).pixelSize(), 17);
        EXPECT_TRUE(tree->font().bold());
    }

    // Putting back the default name, height and weight returns both trees to the window's font.
    CVQProgramOptions back = app->Options();
    const CVQProgramOptions defaults;
    back.fontName = defaults.fontName;
    back.fontHeight = defaults.fontHeight;
    back.fontWeight = defaults.fontWeight;
    app->ApplyOptions(back);
    EXPECT_EQ(contents->font(), program);
    EXPECT_EQ(projects->font(), program);
}

TEST_F(MainFrameTest, ANavigationErrorOnTheCopyShowsTheOfflineErrorPage) {
    // project.missingFile is the local file whose load fails below, and the error page has to
    // mention the URL filter.
    const CVQFilteredProject project = MakeFilteredProject(dir.Path());
    const std::string path = project.projectFile;
    ASSERT_FALSE(path.empty());

    CVQMainFrame& frame = Start();
    ASSERT_TRUE(frame.OpenProject(QString::fromStdString(path)));
    CVQFakeBrowserControl* browser = CVQFakeBrowserControl::Last();
    const QUrl missing = QUrl::fromLocalFile(QString::fromStdString(project.missingFile));
    // Cleared so that only what the failed load causes is counted.
    browser->navigations.clear();
    // Finish reports the load of the missing file as failed with resource-not-found.
    browser->Finish(missing, CVQBrowserControl::VQLoadError::kResourceNotFound);
    ASSERT_EQ(browser->navigations.size(), 1u);
    const QString page = browser->navigations.front().toLocalFile();
    // There is exactly one navigation, to an error page written into a file whose name starts with
    // vq under the data folder. The page says the document was not found and names the URL filter.
    EXPECT_TRUE(QFileInfo(page).fileName().startsWith("vq")) << page.toStdString();
    EXPECT_TRUE(page.startsWith(QString::fromStdString(dir.File("data"))));
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("Document not found"));
    EXPECT_TRUE(text.contains("URL Filter"));

    // An error of the error page itself is left to the browser; no loop.
    browser->Finish(browser->navigations.front(),
                    CVQBrowserControl::VQLoadError::kResourceNotFound);
    EXPECT_EQ(browser->navigations.size(), 1u);
    // The temporary pages go at exit.
    frame.close();
    app->ExitInstance();
    EXPECT_FALSE(QFileInfo::exists(page));
}

// A file a server offers is not fetched behind the user's back; a file of this computer opens.
TEST_F(MainFrameTest, OnlyAFileOfThisComputerGoesToTheDesktopsHandler) {
    CVQMainFrame& frame = Start();
    CVQFakeBrowserControl* browser = CVQFakeBrowserControl::Last();
    QList<QUrl> opened;
    // The opener is replaced with one that records, so nothing is launched.
    frame.Browser()->SetFileOpener([&](const QUrl& file) { opened << file; });
    // A URL on the server is not handed on.
    emit browser->FileOffered(QUrl(QString::fromStdString(server.Url("/data.zip"))));
    EXPECT_TRUE(opened.isEmpty());
    // A local file, with a space in its name, is passed on unchanged.
    const QUrl local = QUrl::fromLocalFile(QString::fromStdString(dir.File("save/a b.pdf")));
    emit browser->FileOffered(local);
    EXPECT_EQ(opened, QList<QUrl>{local});
}

TEST_F(MainFrameTest, RecordingWithoutAProjectAndCancelRecordsNothing) {
    CVQMainFrame& frame = Start();
    CVQFakeBrowserControl* browser = CVQFakeBrowserControl::Last();
    // The browser appears to show a server page while no project is open.
    browser->url = QUrl(QString::fromStdString(server.Url("/a.html")));
    CVQModalAnswerer answerer;
    answerer.Answer(QMessageBox::Yes);    // record the page shown?
    answerer.Answer(QMessageBox::Cancel); // open a project, create one, or cancel?
    Commands().Action(VQCommand::kRecord)->trigger();
    EXPECT_TRUE(answerer.AllAnswered());
    // Exactly two boxes appear, and the first explains that a project is needed.
    ASSERT_EQ(answerer.Texts().size(), 2);
    EXPECT_TRUE(answerer.Texts()[0].contains("In order to do that you need to open"));
    // Cancel leaves no project open, the Record action unchecked and the page never requested from
    // the server.
    EXPECT_FALSE(frame.Host().IsOpen());
    EXPECT_FALSE(Commands().Action(VQCommand::kRecord)->isChecked());
    EXPECT_EQ(server.CountRequests("/a.html"), 0u);
}

TEST_F(MainFrameTest, TheWindowStateAndTheBrowserHistoryOutliveARestart) {
    CVQMainFrame& frame = Start();
    // Typing an address and loading it puts it in the history.
    frame.Browser()->AddressBar()->setEditText("http://example.org/one");
    frame.Browser()->LoadTypedAddress();
    Commands().Action(VQCommand::kPaneLog)->trigger(); // hides the pane
    Restart();
    // After the restart, the history comes back, and so does the hidden log pane with its
    // unchecked action.
    EXPECT_EQ(Frame().Browser()->History(), QStringList{"http://example.org/one"});
    EXPECT_TRUE(Frame().Pane(CVQMainFrame::VQPane::kLog)->isHidden());
    EXPECT_FALSE(Commands().Action(VQCommand::kPaneLog)->isChecked());
}

TEST_F(MainFrameTest, HelpOpensInTheBrowserAtTheWindowsTopic) {
    Start();
    CVQFakeBrowserControl* browser = CVQFakeBrowserControl::Last();
    // Help Topics opens the help index in the main window's browser.
    Commands().Trigger(VQCommand::kHelpTopics);
    ASSERT_FALSE(browser->navigations.empty());
    EXPECT_TRUE(browser->navigations.back().path().endsWith("/help/html/index.htm"));
    // The Options dialog's Help button opens the topic of the page on show, in front of the
    // dialog (the main window's browser is behind it and blocked), and usable while it waits.
    CVQModalAnswerer answerer;
    // Both are filled in by the handler while the options dialog is open, and checked after it
    // closes.
    QUrl topic;
    bool closedByAClick = false;
    answerer.Handle([&](QWidget* modal) {
        auto* dialog = qobject_cast<CVQOptionsDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->ShowPage(CVQOptionsDlg::VQPage::kAdvanced);
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Help"))
                button->click();
        // The QPointer turns null if the help window is deleted on close, so the wait accepts
        // either that or a hidden window.
        QPointer<CVQHelpWindow> help = dialog->findChild<CVQHelpWindow*>();
        ASSERT_TRUE(help);
        EXPECT_TRUE(help->isVisible());
        EXPECT_TRUE(help->isWindow());
        EXPECT_EQ(help->parentWidget(), dialog); // kept in front of it
        auto* control = qobject_cast<CVQFakeBrowserControl*>(help->Control());
        ASSERT_TRUE(control && !control->navigations.empty());
        topic = control->navigations.back();
        // A click reaches it: a window blocked by the dialog would drop it.
        QPushButton* close = nullptr;
        for (QPushButton* button : help->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Close"))
                close = button;
        ASSERT_TRUE(close);
        // Sent as a mouse event through QTest rather than click(), so that the dialog's modality
        // applies to it.
        QTest::mouseClick(close, Qt::LeftButton);
        closedByAClick = WaitUntil([&] { return !help || !help->isVisible(); }, 2000);
        // Rejected so that the options dialog closes and Trigger returns.
        dialog->reject();
    });
    Commands().Trigger(VQCommand::kOptions);
    ASSERT_TRUE(answerer.AllAnswered());
    EXPECT_TRUE(closedByAClick);
    // The topic is the options dialog's help file with the shown page's anchor, and the file
    // exists. The main browser still shows the index.
    EXPECT_TRUE(topic.path().endsWith("/help/html/program_options_dlg.htm"));
    EXPECT_EQ(topic.fragment(), "hid_dlg_programoptions_page5");
    EXPECT_TRUE(QFileInfo::exists(topic.toLocalFile()));
    EXPECT_TRUE(browser->navigations.back().path().endsWith("/help/html/index.htm"));
}

TEST(LogEditTest, KeepsAtMostItsLimit) {
    // A text longer than kMaxChars is not cut but left out, so the box stays empty.
    CVQLogEdit edit;
    edit.SetLogText(QString(CVQLogEdit::kMaxChars + 1, 'x'));
    EXPECT_TRUE(edit.toPlainText().isEmpty());
    // At kMaxChars - 20 characters, ten y's still fit. Thirty z's would end at least 20 past the
    // limit, so they are dropped, and a single w still fits.
    edit.SetLogText(QString(CVQLogEdit::kMaxChars - 20, 'x'));
    edit.AppendLine(QString(10, 'y'));
    EXPECT_TRUE(edit.toPlainText().endsWith(QString(10, 'y')));
    // A line that would overflow the box is left out of it; the next short one still fits.
    edit.AppendLine(QString(30, 'z'));
    EXPECT_FALSE(edit.toPlainText().contains('z'));
    edit.AppendLine("w");
    EXPECT_TRUE(edit.toPlainText().endsWith("\nw"));
    EXPECT_LE(edit.toPlainText().size(), CVQLogEdit::kMaxChars);
}

} // namespace
