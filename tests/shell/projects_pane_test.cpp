// The Projects pane and the schedule in the real window: entries, folders, the two deletes, the
// clipboard, the list file on disk; a scheduled entry downloading a loopback site unattended.
#include "core/project/doc.h"
#include "core/project/project_lock.h"
#include "desktop/model/projects_clipboard.h"
#include "desktop/model/projects_list_file.h"
#include "desktop/shell/app.h"
#include "desktop/shell/command_set.h"
#include "desktop/shell/dialogs/schedule_dlg.h"
#include "desktop/shell/main_frame.h"
#include "desktop/shell/panes/project_tree.h"
#include "desktop/shell/panes/projects_model.h"
#include "desktop/shell/panes/projects_panel.h"
#include "desktop/shell/schedule_runner.h"
#include "platform/registry.h"
#include "tests/shell/fake_browser_control.h"
#include "tests/support/http_test_server.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/qt_wait.h"
#include "tests/support/temp_dir.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QListWidget>
#include <QMimeData>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimeEdit>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Reads the whole file as raw bytes, so the CRLF line endings the list file is compared with are
// kept; a missing file gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each test gets its own temporary directory, holding the settings file, the data directory and
// the projects, plus a loopback HTTP site; the app is built only by Start, so a test can prepare
// settings and projects on disk first.
class ProjectsPaneTest : public ::testing::Test {
protected:
    ProjectsPaneTest() {
        // Points the desktop data directory into the temporary one, so the projects list file and
        // the trash that the deletes use land under dir/data, where ListFile and the trash checks
        // look.
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir.File("data")));
        // Sets the shutdown command variable to `false`, the POSIX utility that does nothing and
        // exits with failure.
        qputenv("VELLOQUIN_SHUTDOWN_COMMAND", "false");
        CVQRegistry registry(registryPath);
        // Zeroes these Options values in the settings file before any app reads it, so every Start
        // and Restart begins from the same options.
        for (const char* name :
             {"FirstRun", "ShowTips", "AutoLoad", "CheckUpdates", "ShowFirstPage"})
            registry.WriteInt("Options", name, 0);
        registry.Flush();
        // The root page links a.html and embeds b.gif, so one download of the site yields both
        // files; the deletion test checks for them under site/.
        server.Content("/", "<a href=\"a.html\">a</a> <img src=\"b.gif\">", "text/html");
        server.Content("/a.html", "<p>a</p>", "text/html");
        server.Content("/b.gif", "GIF89a", "image/gif");
        server.Start();
    }

    // The app may already be gone, because the deletion test resets it at the end of each pass;
    // the null check covers that case.
    ~ProjectsPaneTest() override {
        if (app) {
            app->MainFrame()->close();
            app->ExitInstance();
        }
    }

    // Each call builds a new app over the same settings path with the fake browser control;
    // processing events once lets work queued during InitInstance run before the test touches the
    // window.
    CVQMainFrame& Start() {
        app = std::make_unique<CVQApp>(std::make_unique<CVQRegistry>(registryPath),
                                       CVQFakeBrowserControl::Factory());
        app->InitInstance({});
        QApplication::processEvents();
        return *app->MainFrame();
    }

    // Closing and exiting before the reset follows the same order as the destructor, and the new
    // app loads the list file and settings again, so checks after a restart see only what was kept
    // on disk.
    void Restart() {
        app->MainFrame()->close();
        app->ExitInstance();
        app.reset();
        Start();
    }

    // A project of the loopback site at dir/name.vqp, its files in dir/name/.
    std::string MakeProject(const std::string& name = "site") {
        // The project is built in memory and saved without any app, so this may run before Start;
        // a failed save is reported, but the path is still returned.
        CVQProgramOptions options;
        CVQDoc doc(options);
        doc.NewProject();
        doc.EditSettings([&](CVQPrjSettings& settings) {
            settings.startUrl = {server.Url("/")};
            settings.projectDir = dir.File(name + "/");
            settings.title = name;
        });
        const std::string path = dir.File(name + ".vqp");
        EXPECT_TRUE(doc.Save(path));
        return path;
    }

    CVQMainFrame& Frame() { return *app->MainFrame(); }
    // The Projects pane's dock widget holds the panel, so its widget is cast straight to the panel
    // type.
    CVQProjectsPanel& Panel() {
        return *static_cast<CVQProjectsPanel*>(
            Frame().Pane(CVQMainFrame::VQPane::kProjects)->widget());
    }
    CVQProjectsList& List() { return Panel().Model().List(); }
    bool Runs() { return Frame().Host().DownloadRuns(); }
    // The download of the open project, to its end.
    void Download() {
        Frame().Commands().Trigger(VQCommand::kStartNew);
        ASSERT_TRUE(WaitUntil([&] { return !Runs(); }));
    }
    // The list file sits under the data directory set in the constructor, in the program's own
    // subfolder.
    std::string ListFile() { return dir.File("data/Velloquin/_VQ_reg_projects.vqpl"); }

    CVQTempDir dir;
    const std::string registryPath = dir.File("config/Velloquin.conf");
    CVQTestHttpServer server;
    std::unique_ptr<CVQApp> app;
};

TEST_F(ProjectsPaneTest, AnOpenedProjectIsListedBoldAndKeptInTheListFile) {
    const std::string path = MakeProject();
    Start();
    ASSERT_TRUE(Frame().OpenProject(QString::fromStdString(path)));
    CVQProjectNode* entry = List().FindProject(path);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->name, "site");
    EXPECT_EQ(List().Current(), entry);
    // The font is read through the model's FontRole, the same way the tree view asks for it.
    EXPECT_TRUE(
        Panel().Model().data(Panel().Model().IndexOf(entry), Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(Panel().Tree()->Selected(), entry);

    // A folder made, renamed in place and given the entry by a drop; a project is not renamed.
    Panel().AddFolder();
    CVQProjectNode* folder = Panel().Tree()->Selected();
    ASSERT_TRUE(folder && folder->IsFolder());
    EXPECT_EQ(folder->name, "New Folder");
    CVQProjectsModel& model = Panel().Model();
    // Renaming through the model succeeds for a folder and is refused for a project entry.
    EXPECT_TRUE(model.setData(model.IndexOf(folder), "News", Qt::EditRole));
    EXPECT_FALSE(model.setData(model.IndexOf(entry), "Other", Qt::EditRole));
    // After this drop the entry is a child of the folder, so the next drop would put the folder
    // under its own child.
    EXPECT_TRUE(Panel().Tree()->DropOn(*entry, folder));
    // A folder dropped into itself stays where it is.
    EXPECT_FALSE(Panel().Tree()->DropOn(*folder, entry));

    Restart();
    // The file holds one element per line with CRLF endings; the folder is nested under the root
    // and the entry under the folder, with its name, full path and a status value.
    EXPECT_EQ(ReadFile(ListFile()),
              "<ALL_PROJECTS name=\"All Projects\"/>\r\n<FOLDER name=\"News\"/>\r\n"
              "<PROJECT name=\"site\" file=\"" +
                  path +
                  "\" status=\"0\"/>\r\n</FOLDER>\r\n"
                  "</ALL_PROJECTS>\r\n");
    ASSERT_NE(List().FindProject(path), nullptr);
    EXPECT_EQ(List().FindProject(path)->parent->name, "News");
    EXPECT_EQ(List().Current(), nullptr); // no project is open after the restart

    // Deleting the folder asks, and forgets the entry only: the project file stays.
    CVQModalAnswerer answerer;
    // One answer is queued because deleting a folder asks a single question; AllAnswered then
    // shows that the question was asked and answered.
    answerer.Answer(QMessageBox::Yes);
    // After the restart the folder is the root's only child, so front() selects it.
    Panel().Tree()->Select(List().Root().children.front().get());
    Panel().DeleteFolder();
    EXPECT_TRUE(answerer.AllAnswered());
    EXPECT_TRUE(List().Root().children.empty());
    EXPECT_TRUE(std::filesystem::exists(path));
}

// "Delete Project" asks twice; the downloaded files go only when the user says so, and only
// those inside the project's save directory.
TEST_F(ProjectsPaneTest, DeletingAProjectDeletesItsFilesOnlyWhenAskedAndOnlyInsideItsFolder) {
    // Both passes share the temporary directory, so each pass remakes the project and the outside
    // file and removes the downloaded copy at its end.
    for (const bool withFiles : {false, true}) {
        SCOPED_TRACE(withFiles ? "with its files" : "without its files");
        const std::string path = MakeProject();
        const std::string outside = dir.File("outside.txt");
        std::ofstream(outside) << "keep me";
        Start();
        ASSERT_TRUE(Frame().OpenProject(QString::fromStdString(path)));
        Download();
        ASSERT_TRUE(std::filesystem::exists(dir.File("site/b.gif")));
        // A link planted in the copy that leads out of it.
        std::filesystem::create_symlink(outside, dir.File("site/planted.txt"));

        CVQModalAnswerer answerer;
        // The first answer confirms deleting the project; the second is this pass's choice about
        // the downloaded files.
        answerer.Answer(QMessageBox::Yes);
        answerer.Answer(withFiles ? QMessageBox::Yes : QMessageBox::No);
        Panel().Tree()->Select(List().FindProject(path));
        Panel().DeleteProject();
        ASSERT_TRUE(answerer.AllAnswered());
        // The question names the project file.
        EXPECT_EQ(answerer.Texts(),
                  (QStringList{QString::fromStdString("Do you want to delete this project?\n\n"
                                                      "Project file: " +
                                                      path),
                               "Do you want to delete downloaded files also?"}));
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_FALSE(std::filesystem::exists(CVQDoc::BackupPath(path)));
        EXPECT_FALSE(Frame().Host().IsOpen());
        EXPECT_EQ(List().FindProject(path), nullptr);
        EXPECT_EQ(std::filesystem::exists(dir.File("site/b.gif")), !withFiles);
        EXPECT_EQ(std::filesystem::exists(dir.File("site/a.html")), !withFiles);
        // The file behind the planted link keeps its content in both passes.
        EXPECT_EQ(ReadFile(outside), "keep me");
        // Nothing is gone for good: the desktop's trash holds what was deleted, each file with
        // the record of where it came from.
        const std::string trash = dir.File("data/Trash/");
        const std::string name = std::filesystem::path(path).filename().string();
        // In the with-files pass the trash still holds the project file from the first pass under
        // the same name, so the new one is expected under a suffixed name.
        const std::string kept = withFiles ? "files/" + name + ".2" : "files/" + name;
        EXPECT_TRUE(std::filesystem::is_regular_file(trash + kept)) << kept;
        EXPECT_EQ(std::filesystem::exists(trash + "files/b.gif"), withFiles);
        EXPECT_EQ(std::filesystem::exists(trash + "info/b.gif.trashinfo"), withFiles);
        // The planted link itself is not moved into the trash.
        EXPECT_FALSE(std::filesystem::exists(trash + "files/planted.txt"));

        // The app is torn down inside the loop so the next pass starts a fresh one; resetting it
        // also keeps the fixture's destructor from closing it a second time.
        app->MainFrame()->close();
        app->ExitInstance();
        app.reset();
        // Removing the copy makes the second pass download into an empty folder.
        std::filesystem::remove_all(dir.File("site"));
    }
}

TEST_F(ProjectsPaneTest, ClipboardCarriesEntriesAndPasteCopiesTheProjectFile) {
    const std::string path = MakeProject();
    // With site.vqp and site_2.vqp both taken, the paste below is expected to pick site_3.vqp, the
    // next free numbered name.
    std::filesystem::copy_file(path, dir.File("site_2.vqp"));
    Start();
    ASSERT_TRUE(Frame().OpenProject(QString::fromStdString(path)));
    // The window's "Copy" acts on the projects tree while it has the focus.
    Panel().Tree()->setFocus();
    // Without an active window the application has no focus widget, so the Copy command could not
    // find the tree as its target.
    QApplication::setActiveWindow(&Frame());
    Panel().Tree()->Select(List().FindProject(path));
    Frame().Commands().Trigger(VQCommand::kCopy);
    // The entries travel under the program's own clipboard format, read back here as raw bytes.
    const QByteArray block = QGuiApplication::clipboard()->mimeData()->data(
        QString::fromLatin1(vq::kProjectsClipFormat));
    // One entry makes a block of exactly 524 bytes, and decoding that exact span gives back the
    // entry's name and path.
    ASSERT_EQ(block.size(), 4 + 520);
    EXPECT_EQ(vq::DecodeClipProjects(std::string_view(block.constData(), 524)),
              (std::vector<CVQClipProject>{{"site", path}}));

    // Paste copies the project file, opens the copy and lists it as current; the copy's title
    // follows its new file name.
    Panel().Paste();
    const std::string copy = dir.File("site_3.vqp");
    ASSERT_TRUE(std::filesystem::exists(copy));
    ASSERT_TRUE(Frame().Host().IsOpen());
    EXPECT_EQ(Frame().Host().Doc()->PathName(), copy);
    EXPECT_EQ(Frame().Host().Doc()->Settings()->title, "site_3");
    ASSERT_NE(List().FindProject(copy), nullptr);
    EXPECT_EQ(List().Current(), List().FindProject(copy));

    // Cut forgets the entry; the file stays.
    Panel().Tree()->Select(List().FindProject(path));
    Panel().Cut();
    EXPECT_EQ(List().FindProject(path), nullptr);
    EXPECT_TRUE(std::filesystem::exists(path));
}

// --- The schedule ---------------------------------------------------------------------------

class ScheduleWindowTest : public ProjectsPaneTest {
protected:
    // One daily entry at 02:00:00 for the project, stored as the program keeps it.
    void Schedule(const std::string& path) {
        // Writes one schedule entry straight into the settings file, so the app must be started
        // after this to read it; the entry keys carry the suffix 01, and ProjectQuant is set to 1
        // to match.
        CVQRegistry registry(registryPath);
        registry.WriteInt("Schedule", "ProjectQuant", 1);
        registry.WriteString("Schedule", "FieName01", path);
        registry.WriteInt("Schedule", "Data01", kIntervalDaily);
        registry.WriteInt("Schedule", "Time01", 2 << 16);
        registry.Flush();
    }
    // The runner is found as a child of the main window, so it can only be reached while an app is
    // up.
    CVQScheduleRunner& Runner() { return *Frame().findChild<CVQScheduleRunner*>(); }
    // Today's local date at 02:00:03, three seconds after the stored entry time, so a clock
    // returning it makes the entry due; a tm_isdst of -1 lets mktime decide on daylight saving
    // time.
    static std::time_t TwoOClock() {
        std::time_t now = std::time(nullptr);
        std::tm t{};
        localtime_r(&now, &t);
        t.tm_hour = 2;
        t.tm_min = 0;
        t.tm_sec = 3;
        t.tm_isdst = -1;
        return std::mktime(&t);
    }
    // Reads the run state back from the saved project file, giving -1 when the file cannot be
    // loaded, so a load failure cannot pass for a real state.
    static int SavedRunState(const std::string& path) {
        CVQProgramOptions options;
        CVQDoc doc(options);
        return doc.Load(path) ? doc.Settings()->runState : -1;
    }
};

// A project downloaded before would ask for the download type: the scheduled run asks nothing.
TEST_F(ScheduleWindowTest, TheTickDownloadsTheDueProjectWithoutAQuestion) {
    const std::string path = MakeProject();
    const std::string other = MakeProject("other");
    Schedule(path);
    Start();
    ASSERT_TRUE(Frame().OpenProject(QString::fromStdString(path)));
    Download();
    // Another project is open, changed: it is saved without a question as the scheduled one opens.
    ASSERT_TRUE(Frame().OpenProject(QString::fromStdString(other)));
    Frame().Host().Doc()->EditSettings([](CVQPrjSettings& s) { s.title = "changed"; });
    Frame().Host().Doc()->SetModified();

    // The timer samples every 10 ms whether a modal widget is up, and asked stays true once any
    // sample saw one.
    bool asked = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout,
                     [&] { asked = asked || QApplication::activeModalWidget(); });
    watch.start(10);
    // The runner's tick already runs before the clock is replaced; with the fixed clock, its next
    // one-second tick finds the entry due.
    ASSERT_TRUE(Runner().TickRuns());
    Runner().SetClock([] { return TwoOClock(); });
    // The window's one-second tick fires the entry.
    ASSERT_TRUE(WaitUntil([&] { return Runs(); }, 5000));
    // The scheduled project has replaced the changed one as the open project.
    EXPECT_EQ(Frame().Host().Doc()->PathName(), path);
    // Both the download and the scheduled run record must finish, because the entry's state and
    // run count are read afterwards.
    ASSERT_TRUE(WaitUntil([&] { return !Runs() && !app->ScheduledRun().inProgress; }));
    EXPECT_FALSE(asked);
    const CVQScheduleEntry& entry = app->Schedule().Entries().front();
    EXPECT_EQ(entry.state, CVQScheduleEntry::kDone);
    EXPECT_EQ(entry.runCount, 1);
    // The run state is read from the project file on disk, not from the open document.
    EXPECT_EQ(SavedRunState(path), 2);
    CVQProgramOptions options;
    CVQDoc changed(options);
    // The edit to the other project reached its file, so opening the scheduled project saved it
    // rather than dropping it.
    ASSERT_TRUE(changed.Load(other));
    EXPECT_EQ(changed.Settings()->title, "changed");
    // The same entry does not fire again inside its window.
    Runner().Tick();
    EXPECT_FALSE(Runs());
}

// The entry's "Auto Shutdown" follows its download: the countdown comes, and Cancel keeps the
// program running with the entry done.
TEST_F(ScheduleWindowTest, TheEntrysShutdownFlagFollowsItsDownload) {
    const std::string path = MakeProject();
    Schedule(path);
    {
        CVQRegistry registry(registryPath);
        registry.WriteInt("Schedule", "Other01", 1 << 8);
        registry.Flush();
    }
    CVQModalAnswerer answerer;
    // The handler rejects the countdown dialog as soon as it appears, as a user pressing Cancel
    // would.
    answerer.Handle([](QWidget* countdown) { static_cast<QDialog*>(countdown)->reject(); });
    Start();
    ASSERT_TRUE(app->Schedule().Entries().front().shutdown);
    Runner().SetClock([] { return TwoOClock(); });
    Runner().Tick();
    ASSERT_TRUE(
        WaitUntil([&] { return answerer.AllAnswered() && !app->ScheduledRun().inProgress; }));
    // A visible window after the countdown was rejected shows that the program kept running.
    EXPECT_TRUE(Frame().isVisible());
    EXPECT_EQ(app->Schedule().Entries().front().runCount, 1);
}

// A project another program downloads is not started: the status bar names the holder and no
// message waits for a user.
TEST_F(ScheduleWindowTest, AProjectDownloadedElsewhereIsRefusedNamingTheHolder) {
    const std::string path = MakeProject();
    Schedule(path);
    // The test process takes the project's lock itself, so the holder the program finds is this
    // process, and its id is what the status bar must show.
    CVQProjectLock lock;
    int holder = 0;
    std::string error;
    ASSERT_EQ(lock.Acquire(path, holder, error), CVQProjectLock::VQResult::Acquired);
    Start();
    Runner().SetClock([] { return TwoOClock(); });
    Runner().Tick();
    EXPECT_FALSE(Runs());
    EXPECT_FALSE(app->ScheduledRun().inProgress);
    // The refused entry is still marked done.
    EXPECT_EQ(app->Schedule().Entries().front().state, CVQScheduleEntry::kDone);
    // The message may appear some time after the tick, so it is polled for up to three seconds.
    ASSERT_TRUE(WaitUntil(
        [&] { return Frame().statusBar()->currentMessage().contains(QString::number(getpid())); },
        3000))
        << Frame().statusBar()->currentMessage().toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ScheduleWindowTest, TheDialogEditsACopyKeptAcrossARestart) {
    const std::string a = MakeProject("a");
    const std::string b = MakeProject("b");
    Start();
    // With no entries in the schedule, the runner's tick is not running.
    EXPECT_FALSE(Runner().TickRuns());
    std::string lastDir;
    auto dialog = std::make_unique<CVQScheduleDlg>(app->Schedule(), lastDir, QString(), &Frame());
    dialog->InsertEntry(QString::fromStdString(a));
    // The first entry cannot follow another one.
    EXPECT_EQ(dialog->Intervals()->count(), 6);
    dialog->Intervals()->setCurrentIndex(kIntervalEvery);
    // Every with 0:30:00 gives a period of 30 × 60 = 1800 seconds, as checked below.
    dialog->Time()->setTime(QTime(0, 30, 0));
    dialog->InsertEntry(QString::fromStdString(b));
    // With a second entry the interval list gains the Following choice, going from 6 to 7 items.
    EXPECT_EQ(dialog->Intervals()->count(), 7);
    dialog->Intervals()->setCurrentIndex(kIntervalFollowing);
    dialog->MoveEntry(-1); // b first: its rule falls back to "Disabled"
    EXPECT_EQ(dialog->List()->currentRow(), 0);
    // Moving b back to second place does not restore Following; its rule stays Disabled, as
    // checked below.
    dialog->MoveEntry(1);
    dialog->accept();
    ASSERT_EQ(dialog->Schedule().Entries().size(), 2u);
    EXPECT_EQ(dialog->Schedule().Entries()[0].interval, kIntervalEvery);
    EXPECT_EQ(dialog->Schedule().Entries()[0].PeriodSeconds(), 1800);
    EXPECT_EQ(dialog->Schedule().Entries()[1].interval, kIntervalDisabled);
    // Cancel would leave the program's schedule as it was; OK takes the copy.
    EXPECT_TRUE(app->Schedule().Entries().empty());
    // The copy is taken into the program's schedule by hand here, after the dialog has accepted.
    app->Schedule().CopyFrom(dialog->Schedule());
    dialog.reset();
    // After the restart the runner ticks, because the schedule now has entries.
    Runner().Restart();
    EXPECT_TRUE(Runner().TickRuns());

    // The entries survive a full restart in order, and the entry that runs every 30 minutes is
    // stored with minute 30.
    Restart();
    ASSERT_EQ(app->Schedule().Entries().size(), 2u);
    EXPECT_EQ(app->Schedule().Entries()[0].file, a);
    EXPECT_EQ(app->Schedule().Entries()[1].file, b);
    EXPECT_EQ(app->Schedule().Entries()[0].minute, 30);
    EXPECT_TRUE(Runner().TickRuns());
}

} // namespace

// Each period choice must show exactly the fields it reads, each with its label, without the
// dialog changing size.
TEST_F(ScheduleWindowTest, EachPeriodShowsOnlyTheFieldsItReadsInADialogOfOneSize) {
    const std::string a = MakeProject("a");
    Start();
    std::string lastDir;
    CVQScheduleDlg dialog(app->Schedule(), lastDir, QString(), &Frame());
    dialog.InsertEntry(QString::fromStdString(a));
    // show() is needed for isVisible to report true on the shown fields, and the size taken here
    // is the reference for every case.
    dialog.show();
    const QSize size = dialog.size();
    struct Case {
        int interval;
        bool time, weekday, day, month;
    };
    // Each row lists, for one interval, whether the time, weekday, day and month fields are
    // visible.
    constexpr Case kCases[] = {
        {kIntervalDisabled, false, false, false, false},
        {kIntervalDaily, true, false, false, false},
        {kIntervalWeekly, true, true, false, false},
        {kIntervalMonthly, true, false, true, false},
        {kIntervalYearly, true, false, true, true},
        {kIntervalEvery, true, false, false, false},
    };
    for (const Case& c : kCases) {
        dialog.Intervals()->setCurrentIndex(c.interval);
        // Lets the layout apply the visibility change before it is checked.
        QApplication::processEvents();
        const std::pair<QWidget*, bool> fields[] = {{dialog.Time(), c.time},
                                                    {dialog.Weekday(), c.weekday},
                                                    {dialog.Day(), c.day},
                                                    {dialog.Month(), c.month}};
        for (const auto& [field, shown] : fields) {
            EXPECT_EQ(field->isVisible(), shown) << c.interval;
            EXPECT_EQ(dialog.FieldLabel(field)->isVisible(), shown) << c.interval;
            // A field shown lies wholly inside the dialog.
            if (shown) {
                // The field's rectangle is mapped into dialog coordinates through its top-left
                // corner and must fit inside the dialog's rect.
                EXPECT_TRUE(dialog.rect().contains(
                    QRect(field->mapTo(&dialog, QPoint(0, 0)), field->size())))
                    << c.interval;
            }
        }
        EXPECT_EQ(dialog.size(), size) << c.interval;
    }
}
