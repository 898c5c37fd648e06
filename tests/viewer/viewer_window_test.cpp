// The viewer's window driven as a user drives it: soft keys, menus, taps and keys, with a stand-in
// for the HTML control; the device folder and the registry file are checked on disk.
#include "platform/registry.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/qt_printers.h"
#include "tests/viewer/contents_fixture.h"
#include "tests/viewer/fake_html_control.h"
#include "tests/viewer/viewer_fixture.h"
#include "viewer/about_dlg.h"
#include "viewer/addr_bar.h"
#include "viewer/anim_control.h"
#include "viewer/browser_window.h"
#include "viewer/contents_model.h"
#include "viewer/contents_window.h"
#include "viewer/main_window.h"
#include "viewer/projects_model.h"
#include "viewer/projects_window.h"
#include "viewer/single_instance.h"
#include "viewer/soft_key_bar.h"
#include "viewer/welcome_window.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Shorthand used to turn the fixture's std::string paths into QString.
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Each test starts from a fresh fixture built on the fake HTML control factory. The fake records
// what it is asked to show (navigations, source, picture) and the settings it is given, and its
// signals are emitted by hand to act as page events.
class ViewerWindow : public ::testing::Test {
protected:
    ViewerWindow() : m_viewer(CVQFakeHtmlControl::Factory()) {
        m_viewer.SetOption("ShowWelcome", "0");
    }

    CVQFakeHtmlControl* Control() {
        // Looked up on every call because Hide Pictures replaces the control. The cast gives null
        // where the platform has no control.
        return qobject_cast<CVQFakeHtmlControl*>(m_viewer.App().MainWindow()->Browser()->Control());
    }
    QString LeftKey() { return m_viewer.App().MainWindow()->SoftKeys()->LeftKeyText(); }
    std::optional<VQViewerView> View() { return m_viewer.App().MainWindow()->CurrentView(); }

    // A project in the device's documents folder, listed after a start.
    std::string AddProject(const std::string& name = "News", const std::string& title = "News") {
        // Returns the path of the contents file, for example "<documents>/Zoo.vqx" for "Zoo". The
        // project is listed only when the projects list is built, which happens on entering that
        // view.
        return WriteProject(m_viewer.Documents(), name, title);
    }
    QString FileAddress(const std::string& relative) {
        return QStringLiteral("file://") +
               Q(m_viewer.Documents() + "/" + relative).replace(u' ', QStringLiteral("%20"));
    }

    CVQViewerFixture m_viewer;
};

TEST_F(ViewerWindow, FirstStartShowsTheWelcomePageTheNextGoesToTheProjects) {
    m_viewer.SetOption("ShowWelcome", "1");
    CVQMainWindow* window = m_viewer.Start();
    EXPECT_EQ(window->objectName(), "POCKETVQ");
    EXPECT_EQ(window->windowTitle(), "Velloquin");
    EXPECT_EQ(View(), VQViewerView::Welcome);
    EXPECT_EQ(LeftKey(), "Continue");
    EXPECT_EQ(m_viewer.MenuLines(), (QStringList{"About...", "-", "Quit Velloquin"}));
    auto* welcome = qobject_cast<CVQFakeHtmlControl*>(window->Welcome()->Control());
    ASSERT_NE(welcome, nullptr);
    EXPECT_TRUE(welcome->source.contains("Welcome to <b>Velloquin</b>!"));
    // The welcome text asks for a tap on Continue, and on the default platform that means the soft
    // key: the page has no Continue button.
    EXPECT_TRUE(welcome->source.contains("please tap <b>Continue</b>")); // platform 4
    EXPECT_EQ(welcome->imageName, "vq_logo.bmp");
    EXPECT_FALSE(welcome->image.isNull());
    EXPECT_EQ(window->Welcome()->ContinueButton(), nullptr);

    // Ctrl+Q quits; the options are written at exit.
    QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    // Ctrl+Q hides the window. The options are then written by hand, and ShowWelcome reads 0, so
    // the welcome page has been seen and is not shown again.
    EXPECT_FALSE(window->isVisible());
    m_viewer.App().WriteOptions();
    EXPECT_EQ(CVQRegistry(m_viewer.Registry()).ReadInt("Options", "ShowWelcome", -1), 0);

    m_viewer.Start();
    EXPECT_EQ(View(), VQViewerView::Projects);
    EXPECT_EQ(LeftKey(), "");
}

TEST_F(ViewerWindow, OlderPocketPcsHaveAContinueButtonSmartphonesDoNot) {
    m_viewer.SetOption("ShowWelcome", "1");
    m_viewer.SetOption("OSMajorVersion", "4");
    CVQMainWindow* window = m_viewer.Start();
    QPushButton* button = window->Welcome()->ContinueButton();
    ASSERT_NE(button, nullptr);
    AddProject();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(View(), VQViewerView::Projects);
    // The project is added after the start, yet the list holds it, because the list is built only
    // when the projects view is entered.
    EXPECT_EQ(window->Projects()->Model()->rowCount({}), 1); // listed on entering

    m_viewer.SetOption("ShowWelcome", "1");
    m_viewer.SetOption("OSMajorVersion", "5");
    m_viewer.SetOption("PlatformType", "Smartphone");
    // The options are set anew before the second start. Version 5 on the Smartphone type gets no
    // Continue button.
    EXPECT_EQ(m_viewer.Start()->Welcome()->ContinueButton(), nullptr);
}

TEST_F(ViewerWindow, ProjectsOfTheDeviceAndItsCardsOpenWithATap) {
    AddProject("Zoo", "zoo animals");
    // A file named .storage-card marks the Card folder as a storage card, so its own My Documents
    // folder is searched for projects as well.
    WriteFile(m_viewer.Device() + "/Card/.storage-card", "");
    WriteProject(m_viewer.Device() + "/Card/My Documents", "News", "Caf&#233; News");
    CVQMainWindow* window = m_viewer.Start();
    CVQProjectsWindow* list = window->Projects();
    ASSERT_EQ(list->Model()->rowCount({}), 2);
    // The entity in the title is decoded, so "Caf&#233; News" lists as "Café News", and the list
    // is ordered by title: "Café News" comes before "zoo animals".
    EXPECT_EQ(list->Model()->index(0).data().toString(), "Caf\u00e9 News"); // sorted by title
    EXPECT_EQ(list->Model()->index(1).data().toString(), "zoo animals");
    // With no project open, the project commands are listed grey.
    EXPECT_EQ(m_viewer.MenuLines(),
              (QStringList{"Open Project", "Find Project...", "Close Project (grey)",
                           "Delete Project (grey)", "-", "About...", "-", "Quit Velloquin"}));

    // A single tap on the second row, "zoo animals", opens that project.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->Model()->index(1)).center());
    EXPECT_EQ(View(), VQViewerView::Contents);
    EXPECT_EQ(LeftKey(), "Projects");
    EXPECT_EQ(m_viewer.App().Project().Path(), m_viewer.Documents() + "/Zoo.vqx");

    // The root and the second level are open, the root is selected.
    CVQContentsWindow* tree = window->Contents();
    const QModelIndex root = tree->Model()->index(0, 0, {});
    EXPECT_EQ(root.data().toString(), "zoo animals");
    EXPECT_TRUE(tree->isExpanded(root));
    EXPECT_TRUE(tree->isExpanded(tree->Model()->index(0, 0, root)));
    EXPECT_EQ(tree->currentIndex(), root);
    EXPECT_EQ(m_viewer.MenuLines(),
              (QStringList{"Browse", "-", "Close Project", "Delete Project", "-", "Expand Tree",
                           "Collapse Tree", "Show Root", "-", "About..."}));

    // "Projects" goes back; any character key on the list opens the selected project again.
    QTest::mouseClick(window->SoftKeys()->LeftKey(), Qt::LeftButton);
    EXPECT_EQ(View(), VQViewerView::Projects);
    list->setCurrentIndex(list->Model()->index(0));
    // A letter key works as well: X opens the project of the selected first row, the one on the
    // card.
    QTest::keyClick(list, Qt::Key_X);
    EXPECT_EQ(View(), VQViewerView::Contents);
    EXPECT_EQ(m_viewer.App().Project().Path(), m_viewer.Device() + "/Card/My Documents/News.vqx");
}

TEST_F(ViewerWindow, AnEmptyDeviceListsNothingAndOpenProjectDoesNothing) {
    CVQMainWindow* window = m_viewer.Start();
    EXPECT_EQ(window->Projects()->Model()->rowCount({}), 0);
    // With an empty list there is no selected row, so Open Project stays in the projects view and
    // loads nothing.
    window->Action(VQViewerCommand::OpenProject)->trigger();
    EXPECT_EQ(View(), VQViewerView::Projects);
    EXPECT_FALSE(m_viewer.App().Project().IsLoaded());
}

TEST_F(ViewerWindow, CommandLineOpensAContentsFileOrSaysWhyNot) {
    const std::string path = AddProject();
    m_viewer.Start(Q(path));
    EXPECT_EQ(View(), VQViewerView::Contents);
    m_viewer.Quit();

    // The answerer replies to each modal box in the order queued and records each box's text and
    // icon.
    CVQModalAnswerer answerer;
    answerer.Answer(QMessageBox::Ok);
    const QString missing = Q(m_viewer.Documents() + "/Gone.vqx");
    // The missing file brings one critical box that names the path, and the viewer stays in the
    // projects view with no project loaded.
    m_viewer.Start(missing);
    EXPECT_TRUE(answerer.AllAnswered());
    EXPECT_EQ(answerer.Texts(),
              QStringList{"Failed to open the project file:\n'" + missing + "'."});
    EXPECT_EQ(answerer.Icons().front(), QMessageBox::Critical);
    EXPECT_EQ(View(), VQViewerView::Projects);
    EXPECT_FALSE(m_viewer.App().Project().IsLoaded());
}

TEST_F(ViewerWindow, DeleteProjectAsksRemovesTheFilesAndKeepsTheListing) {
    const std::string path = AddProject();
    CVQMainWindow* window = m_viewer.Start(Q(path));
    CVQModalAnswerer answerer;
    // Answering No leaves the files in place and the contents view shown.
    answerer.Answer(QMessageBox::No);
    window->Action(VQViewerCommand::DeleteProject)->trigger();
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(View(), VQViewerView::Contents);

    answerer.Answer(QMessageBox::Yes);
    window->Action(VQViewerCommand::DeleteProject)->trigger();
    // The question names the project, and Enter keeps it (No is the default).
    EXPECT_EQ(answerer.Texts().back(), Q("Do you want to delete all project files?\n\nProject: " +
                                         path + "\nIts files go to the trash."));
    EXPECT_EQ(answerer.Icons().back(), QMessageBox::Question);
    EXPECT_FALSE(fs::exists(path));
    // Answering Yes moves the contents file into the trash's files folder under the same name and
    // removes the project folder from the documents folder. The viewer then goes to the projects
    // view, with no project loaded and the tree emptied.
    EXPECT_TRUE(fs::exists(m_viewer.Trash() + "/files/" + fs::path(path).filename().string()));
    EXPECT_FALSE(fs::exists(m_viewer.Documents() + "/News"));
    EXPECT_EQ(View(), VQViewerView::Projects);
    EXPECT_FALSE(m_viewer.App().Project().IsLoaded());
    EXPECT_EQ(window->Contents()->Model()->rowCount({}), 0);

    // Still listed until the list is built again; opening it says it cannot.
    ASSERT_EQ(window->Projects()->Model()->rowCount({}), 1);
    answerer.Answer(QMessageBox::Ok);
    window->Action(VQViewerCommand::OpenProject)->trigger();
    EXPECT_TRUE(answerer.Texts().back().startsWith("Failed to open the project file:"));
    EXPECT_EQ(View(), VQViewerView::Projects);
}

TEST_F(ViewerWindow, CloseProjectEmptiesTheTreeAndTheHistory) {
    CVQMainWindow* window = m_viewer.Start(Q(AddProject()));
    window->Action(VQViewerCommand::Browse)->trigger();
    // The fake loads only when told to; Load acts as a finished page and adds one history entry.
    Control()->Load(FileAddress("News/index.html"));
    EXPECT_EQ(m_viewer.App().History().Size(), 1u);
    window->Execute(VQViewerCommand::Contents);
    window->Action(VQViewerCommand::CloseProject)->trigger();
    EXPECT_EQ(View(), VQViewerView::Projects);
    EXPECT_EQ(window->Contents()->Model()->rowCount({}), 0);
    EXPECT_EQ(m_viewer.App().History().Size(), 0u);
    // Closing empties the tree and the history, and Close Project is grey again.
    EXPECT_EQ(m_viewer.MenuLines()[2], "Close Project (grey)");
}

TEST_F(ViewerWindow, NodesOpenTheirFilesInTheBrowser) {
    CVQMainWindow* window = m_viewer.Start(Q(AddProject()));
    CVQContentsWindow* tree = window->Contents();
    const QModelIndex root = tree->Model()->index(0, 0, {});

    // "Browse" takes the root, which stands for its first child.
    window->Action(VQViewerCommand::Browse)->trigger();
    EXPECT_EQ(View(), VQViewerView::Browser);
    EXPECT_EQ(LeftKey(), "Contents");
    // Browse on the root goes to its first child's file, the project's index page.
    EXPECT_EQ(Control()->navigations.back(), FileAddress("News/index.html"));

    // A double tap on an item with a blank in its name, then a key on an item without a file.
    QTest::mouseClick(window->SoftKeys()->LeftKey(), Qt::LeftButton);
    // The first child of the root's first child is "Spaced page"; its file "a b.html" reaches the
    // control with its blank encoded.
    const QModelIndex spaced = tree->Model()->index(0, 0, tree->Model()->index(0, 0, root));
    EXPECT_EQ(spaced.data().toString(), "Spaced page");
    const QPoint at = tree->visualRect(spaced).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(View(), VQViewerView::Browser);
    EXPECT_EQ(Control()->navigations.back(), FileAddress("News/a b.html"));

    window->Execute(VQViewerCommand::Contents);
    CVQModalAnswerer answerer;
    answerer.Answer(QMessageBox::Ok);
    // The second child of the root names no file. Space on it brings an information box, stays in
    // the contents view and adds no navigation, so the count stays at 2.
    tree->setCurrentIndex(tree->Model()->index(1, 0, root));
    QTest::keyClick(tree, Qt::Key_Space);
    EXPECT_EQ(answerer.Icons(), std::vector<QMessageBox::Icon>{QMessageBox::Information});
    EXPECT_EQ(View(), VQViewerView::Contents);
    EXPECT_EQ(Control()->navigations.size(), 2);
}

// Only a file of the device goes to the desktop's handler or gets the offline error page, and an
// error page that cannot be shown itself is not replaced by another one.
TEST_F(ViewerWindow, FilesTheControlWillNotShowOrCannotFindStayOnTheDevice) {
    CVQMainWindow* window = m_viewer.Start(Q(AddProject()));
    QList<QUrl> opened;
    window->Browser()->SetFileOpener([&](const QUrl& file) { opened << file; });
    // An address that is not a file on the device is not handed to the opener.
    emit Control()->FileOffered(QStringLiteral("http://example.org/data.zip"));
    EXPECT_TRUE(opened.isEmpty());
    // A file address is handed over as a local-file URL, with %20 turned back into a blank.
    emit Control()->FileOffered(FileAddress("News/data b.zip"));
    EXPECT_EQ(opened,
              QList<QUrl>{QUrl::fromLocalFile(Q(m_viewer.Documents() + "/News/data b.zip"))});

    Control()->navigations.clear();
    // A missing page off the device gets no error page; a missing file on the device gets one
    // navigation, to a local page whose name begins with "vq".
    emit Control()->FileNotFound(QStringLiteral("http://example.org/gone.html"));
    EXPECT_TRUE(Control()->navigations.isEmpty());
    emit Control()->FileNotFound(FileAddress("News/gone.html"));
    ASSERT_EQ(Control()->navigations.size(), 1);
    const QString page = QUrl(Control()->navigations.front()).toLocalFile();
    EXPECT_TRUE(QFileInfo(page).fileName().startsWith("vq")) << page.toStdString();
    // The address bar keeps the missing page's address.
    emit Control()->BeforeNavigate(Control()->navigations.front());
    EXPECT_EQ(window->Browser()->AddrBar()->Combo()->currentText(), FileAddress("News/gone.html"));
    // The error page reporting itself missing causes no second navigation, so the count stays at
    // 1.
    emit Control()->FileNotFound(Control()->navigations.front());
    EXPECT_EQ(Control()->navigations.size(), 1);
}

TEST_F(ViewerWindow, TreeCommandsExpandCollapseAndShowTheRoot) {
    CVQMainWindow* window = m_viewer.Start(Q(AddProject()));
    CVQContentsWindow* tree = window->Contents();
    const QModelIndex root = tree->Model()->index(0, 0, {});
    const QModelIndex home = tree->Model()->index(0, 0, root);
    // The second child of the first page, selected so that collapsing has to move the selection.
    const QModelIndex logo = tree->Model()->index(1, 0, home);
    tree->setCurrentIndex(logo);
    // Collapse Tree closes the root and moves the selection up to it. Expand Tree opens the root
    // and the first page and leaves the selection where it is. Show Root selects the root.
    window->Action(VQViewerCommand::CollapseTree)->trigger();
    EXPECT_FALSE(tree->isExpanded(root));
    EXPECT_EQ(tree->currentIndex(), root);
    tree->setCurrentIndex(home);
    window->Action(VQViewerCommand::ExpandTree)->trigger();
    EXPECT_TRUE(tree->isExpanded(root));
    EXPECT_TRUE(tree->isExpanded(home));
    EXPECT_EQ(tree->currentIndex(), home);
    window->Action(VQViewerCommand::ShowRoot)->trigger();
    EXPECT_EQ(tree->currentIndex(), root);
}

TEST_F(ViewerWindow, BrowserMenuFollowsLoadingOnlyOnTheNewerPlatforms) {
    struct Case {
        const char* major;
        const char* type;
        bool follows;
    };
    // Only major version 5 follows loading, on either type; versions 3 and 4 on PocketPC do not.
    // ShowImages is 0 in every case, so Hide Pictures is on.
    for (const Case& c : {Case{"4", "PocketPC", false}, Case{"5", "PocketPC", true},
                          Case{"5", "Smartphone", true}, Case{"3", "PocketPC", false}}) {
        m_viewer.SetOption("OSMajorVersion", c.major);
        m_viewer.SetOption("PlatformType", c.type);
        m_viewer.SetOption("ShowImages", "0");
        CVQMainWindow* window = m_viewer.Start(Q(AddProject()));
        window->Execute(VQViewerCommand::Browse);
        const QString greyWhenFollowing = c.follows ? " (grey)" : "";
        const QStringList idle = m_viewer.MenuLines();
        // While idle on the newer platforms, Back (with the history empty) and Stop are grey, and
        // Hide Pictures shows its tick. The older ones show neither grey nor the tick.
        EXPECT_EQ(idle[0], "Back" + greyWhenFollowing) << c.major << c.type;
        EXPECT_EQ(idle[2], "Stop" + greyWhenFollowing) << c.major << c.type;
        EXPECT_EQ(idle[3], c.follows ? "Hide Pictures [x]" : "Hide Pictures") << c.major;

        // BeforeNavigate starts the animation. While loading, Stop is active everywhere and
        // Refresh is grey only on the newer platforms; DocumentComplete stops the animation again.
        emit Control()->BeforeNavigate(FileAddress("News/index.html"));
        EXPECT_TRUE(window->Browser()->Animation()->IsRunning());
        const QStringList loading = m_viewer.MenuLines();
        EXPECT_EQ(loading[1], "Refresh" + greyWhenFollowing) << c.major << c.type;
        EXPECT_EQ(loading[2], "Stop") << c.major << c.type;
        emit Control()->DocumentComplete(FileAddress("News/index.html"));
        EXPECT_FALSE(window->Browser()->Animation()->IsRunning());
        // Each case quits so that the next Start reads its own options.
        m_viewer.Quit();
    }
}

TEST_F(ViewerWindow, BackWalksTheTenNewestPages) {
    CVQMainWindow* window = m_viewer.Start(Q(AddProject()));
    window->Execute(VQViewerCommand::Browse);
    for (int page = 1; page <= 11; ++page)
        Control()->Load(FileAddress("News/p" + std::to_string(page) + ".html"));
    // Loading p11 again while it is shown adds nothing, so eleven pages leave ten entries, p2 to
    // p11.
    Control()->Load(FileAddress("News/p11.html")); // reloading adds nothing
    EXPECT_EQ(m_viewer.App().History().Size(), 10u);
    Control()->navigations.clear();
    for (int step = 1; step <= 10; ++step) {
        window->Action(VQViewerCommand::Back)->trigger();
        // The fake does not load by itself, so a Back that started a navigation is finished here
        // with Load. Steps 1 to 9 reach p10 down to p2; at step 10 there is no older entry and no
        // navigation, so the count stays at 9.
        if (Control()->navigations.size() == step)
            Control()->Load(Control()->navigations.back());
    }
    ASSERT_EQ(Control()->navigations.size(), 9);
    EXPECT_EQ(Control()->navigations.front(), FileAddress("News/p10.html"));
    EXPECT_EQ(Control()->navigations.back(), FileAddress("News/p2.html"));
}

TEST_F(ViewerWindow, SwitchesReachTheControlAndTheRegistry) {
    CVQMainWindow* window = m_viewer.Start(Q(AddProject()));
    window->Execute(VQViewerCommand::Browse);
    CVQFakeHtmlControl* before = Control();
    // The settings at start are text size 2, fitting on and pictures shown.
    EXPECT_EQ(before->zoom, 2);
    EXPECT_TRUE(before->shrink);
    EXPECT_TRUE(before->showImages);
    Control()->Load(FileAddress("News/index.html"));

    window->Action(VQViewerCommand::TextLargest)->trigger();
    window->Action(VQViewerCommand::FitToScreen)->trigger();
    window->Action(VQViewerCommand::ClearType)->trigger();
    EXPECT_EQ(before->zoom, 4);
    EXPECT_FALSE(before->shrink);
    EXPECT_FALSE(before->clearType);
    EXPECT_EQ(m_viewer.MenuLines().mid(5, 4),
              (QStringList{"Fit to Screen", "Address Bar", "Text Size >", "ClearType"}));

    // Hide Pictures makes a new control with the same settings and reloads the page.
    window->Action(VQViewerCommand::HidePictures)->trigger();
    CVQFakeHtmlControl* after = Control();
    ASSERT_NE(after, nullptr);
    EXPECT_FALSE(after->showImages);
    EXPECT_EQ(after->zoom, 4);
    EXPECT_FALSE(after->shrink);
    EXPECT_FALSE(after->clearType);
    // The new control gets the same size, fitting and ClearType, and loads the shown page once.
    EXPECT_EQ(after->navigations, QStringList{FileAddress("News/index.html")});

    m_viewer.Quit();
    const CVQRegistry registry(m_viewer.Registry());
    // Quitting writes each switch to the registry, with 0 for those turned off.
    EXPECT_EQ(registry.ReadInt("Options", "TextSize", -1), 4);
    EXPECT_EQ(registry.ReadInt("Options", "FitToScreen", -1), 0);
    EXPECT_EQ(registry.ReadInt("Options", "ClearType", -1), 0);
    EXPECT_EQ(registry.ReadInt("Options", "ShowImages", -1), 0);
}

TEST_F(ViewerWindow, TheAddressBarCompletesWhatIsTyped) {
    CVQMainWindow* window = m_viewer.Start(Q(AddProject()));
    window->Execute(VQViewerCommand::Browse);
    CVQAddrBar* bar = window->Browser()->AddrBar();
    EXPECT_FALSE(bar->isVisible());
    window->Action(VQViewerCommand::AddressBar)->trigger();
    EXPECT_TRUE(bar->isVisible());
    // Once shown, the bar sits above the control, whose top starts at the bar's height.
    EXPECT_EQ(Control()->geometry().top(), bar->height());

    QLineEdit* edit = bar->Combo()->lineEdit();
    // A backslash path under "\My Documents" is read as the device's documents folder and becomes
    // a file address with the blank encoded.
    edit->setText("\\My Documents\\News\\a b.html");
    QTest::mouseClick(bar->GoButton(), Qt::LeftButton);
    EXPECT_EQ(Control()->navigations.back(), FileAddress("News/a b.html"));
    edit->setText("example.org");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(Control()->navigations.back(), "http://example.org");
    ASSERT_EQ(bar->Combo()->count(), 2);
    EXPECT_EQ(bar->Combo()->itemText(0), "example.org");
    EXPECT_EQ(Control()->navigations.size(), 3); // Browse, then the two addresses once each

    emit Control()->BeforeNavigate("http://example.org/");
    // An address reported by the control replaces the text in the address bar.
    EXPECT_EQ(edit->text(), "http://example.org/");
}

TEST_F(ViewerWindow, FindProjectOpensAChosenFile) {
    // The project lies outside the documents folder, so the projects list never finds it and only
    // the file dialog can open it.
    const std::string path = WriteProject(m_viewer.Device() + "/elsewhere", "Far", "Far away");
    CVQMainWindow* window = m_viewer.Start();
    CVQModalAnswerer answerer;
    QStringList filters;
    // The handler runs on the modal when it opens. It records the dialog's filters, picks the file
    // and accepts through invokeMethod, so the dialog returns as if the user had confirmed it.
    answerer.Handle([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        // A name field that already has the focus keeps its typed text through selectFile.
        if (QWidget* focus = dialog->focusWidget())
            focus->clearFocus();
        dialog->selectFile(Q(path));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    window->Action(VQViewerCommand::FindProject)->trigger();
    // The answerer records the dialog's title as its text.
    EXPECT_EQ(answerer.Texts(), QStringList{"Open Project File"});
    EXPECT_EQ(filters, QStringList{"Velloquin Project (*.vqx)"});
    EXPECT_EQ(View(), VQViewerView::Contents);
    EXPECT_EQ(m_viewer.App().Project().Path(), path);
}

TEST_F(ViewerWindow, WithoutAnHtmlControlTheBrowserSaysSoAndNavigatesNowhere) {
    // Version 3 with no platform type gets no HTML control. The browser view still opens and shows
    // a note instead of pages.
    m_viewer.SetOption("OSMajorVersion", "3");
    m_viewer.SetOption("PlatformType", "");
    CVQMainWindow* window = m_viewer.Start(Q(AddProject()));
    EXPECT_EQ(window->Browser()->Control(), nullptr);
    window->Action(VQViewerCommand::Browse)->trigger();
    EXPECT_EQ(View(), VQViewerView::Browser);
    const auto* note = window->Browser()->findChild<QLabel*>();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), "Pages cannot be shown on this platform.");
    window->Action(VQViewerCommand::HidePictures)->trigger(); // nothing to re-create
    EXPECT_EQ(window->Browser()->Control(), nullptr);
}

TEST_F(ViewerWindow, AboutBoxByPlatform) {
    CVQMainWindow* window = m_viewer.Start();
    // Ctrl+A opens the About box. On the default platform it has both a Done button and soft keys
    // with OK.
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    CVQAboutDlg* about = window->About();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->windowTitle(), "Velloquin");
    ASSERT_NE(about->DoneButton(), nullptr);
    ASSERT_NE(about->SoftKeys(), nullptr); // platform 4 has the OK key as well
    EXPECT_EQ(about->SoftKeys()->LeftKeyText(), "OK");
    QTest::mouseClick(about->DoneButton(), Qt::LeftButton);
    // A zero wait gives the event loop a turn before About() is checked again, so a box that
    // closes later on that loop is counted as gone.
    QTest::qWait(0);
    EXPECT_EQ(window->About(), nullptr);

    m_viewer.SetOption("PlatformType", "Smartphone");
    window = m_viewer.Start();
    window->Action(VQViewerCommand::About)->trigger();
    ASSERT_NE(window->About(), nullptr);
    // On Smartphone there is no Done button, and the left soft key closes the box.
    EXPECT_EQ(window->About()->DoneButton(), nullptr);
    QTest::mouseClick(window->About()->SoftKeys()->LeftKey(), Qt::LeftButton);
    QTest::qWait(0);
    EXPECT_EQ(window->About(), nullptr);

    m_viewer.SetOption("PlatformType", "PocketPC");
    m_viewer.SetOption("OSMajorVersion", "4");
    window = m_viewer.Start();
    window->Action(VQViewerCommand::About)->trigger();
    // On PocketPC version 4 the box has no soft keys.
    EXPECT_EQ(window->About()->SoftKeys(), nullptr);
}

TEST(ViewerHelp, ThePageLiesInTheDataFolderBesideThePrograms) {
    // The help page is looked up relative to the programs' folder given at build time, in
    // ../share/velloquin.
    QFile page(QStringLiteral(VQ_PROGRAM_DIR "/../share/velloquin/Velloquin.htm"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_TRUE(page.readAll().contains("id=\"Main_Contents\""));
}

TEST(ViewerSingleInstance, ASecondStartBringsTheFirstToTheFront) {
    // The process id makes the name unique to this run, so runs going on at once do not claim each
    // other's name.
    const QString name = QStringLiteral("vq-test-%1").arg(QCoreApplication::applicationPid());
    CVQSingleInstance first(name);
    ASSERT_TRUE(first.Claim());
    QSignalSpy activations(&first, &CVQSingleInstance::ActivationRequested);
    CVQSingleInstance second(name);
    // The second claim on the same name fails, and the first instance receives an activation
    // request within five seconds.
    EXPECT_FALSE(second.Claim());
    EXPECT_TRUE(activations.wait(5000));
}

} // namespace
