// The bookmark import and the version check in the real window: the ">>" button of "Go To" and
// of the wizard's import page, and "Check Version" against a loopback server.
#include "desktop/shell/import/import_dlg.h"
#include "desktop/shell/settings/project_wizard.h"
#include "desktop/shell/version/version_check.h"
#include "tests/shell/fake_browser_control.h"
#include "tests/shell/window_fixture.h"
#include "tests/support/http_test_server.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/test_files.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTreeWidget>
#include <filesystem>
#include <mutex>

namespace {

// Points HOME at a folder inside the test's temporary directory that holds a single Chromium
// bookmarks file, so the Import dialog in each test finds exactly one link, "Lantern Valley", and
// nothing from the machine's real profile; the destructor puts the old HOME back.
class ImportWindowTest : public CVQWindowFixture {
protected:
    ImportWindowTest() {
        // Kept so the destructor can restore it; otherwise later tests in the same process would
        // keep reading the temporary folder as home.
        m_home = qgetenv("HOME");
        qputenv("HOME", QByteArray::fromStdString(dir.File("home")));
        // The Default profile folder under .config/chromium is where the tests expect the browsers
        // import to find the file; AnswerImport fails if the link is not in the tree.
        std::filesystem::create_directories(dir.File("home/.config/chromium/Default"));
        // One folder on the bookmark bar with one url entry; AnswerImport asserts that a recursive
        // search finds it exactly once.
        vq::test::WriteFile(dir.File("home/.config/chromium/Default/Bookmarks"),
                            R"({"roots": {"bookmark_bar": {"type": "folder", "name": "Bar",
                                "children": [{"type": "url", "name": "Lantern Valley",
                                              "url": "http://lantern.example/"}]}}})");
    }
    ~ImportWindowTest() override { qputenv("HOME", m_home); }

    // Runs the ">>" button's menu entry from outside the modal that holds the button, so that
    // the answerer sees the Import dialog as the next modal.
    static void ImportFrom(QWidget* modal, int entry) {
        // Both the Go To dialog and the wizard's import page name their ">>" button VQ_IMPORT, so
        // this helper serves both.
        auto* button = modal->findChild<QPushButton*>(QStringLiteral("VQ_IMPORT"));
        ASSERT_NE(button, nullptr);
        // The index follows the order of the button's menu; both tests use entry 0.
        QAction* action = button->menu()->actions().at(entry);
        // With a zero delay the trigger is queued and runs from the modal's own event loop after
        // the current handler has returned, so the Import dialog opens as a new modal on top of
        // the one that holds the button.
        QTimer::singleShot(0, action, &QAction::trigger);
    }

    // Picks the link of the fixture in the Import dialog and confirms it.
    void AnswerImport() {
        // Handlers are used in the order they are registered, so this one must come after the
        // handler whose action opens the Import dialog.
        answerer.Handle([](QWidget* modal) {
            auto* dialog = qobject_cast<CVQImportDlg*>(modal);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), "Import Browser Bookmarks");
            auto* tree = dialog->findChild<QTreeWidget*>(QStringLiteral("VQ_IMPORT_TREE"));
            const QList<QTreeWidgetItem*> found =
                tree->findItems(QStringLiteral("Lantern Valley"), Qt::MatchRecursive);
            ASSERT_EQ(found.size(), 1);
            tree->setCurrentItem(found.front());
            // Address is read from the selected tree item; it must equal the url field of the
            // Bookmarks file.
            EXPECT_EQ(dialog->Address(), "http://lantern.example/");
            // Accepting hands the chosen address back to the dialog that opened Import.
            dialog->accept();
        });
    }

    CVQModalAnswerer answerer;
    QByteArray m_home;
};

// Three modals come in order: Go To, the Import dialog opened from its ">>" button, then Go To
// again once Import has closed, now holding the imported address; accepting it makes the fake
// browser navigate.
TEST_F(ImportWindowTest, GoToTakesABookmarkAndShowsItsPage) {
    Start();
    answerer.Handle([](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), "Go To");
        ImportFrom(modal, 0);
    });
    AnswerImport();
    QString typed;
    answerer.Handle([&](QWidget* modal) {
        typed = modal->findChild<QLineEdit*>(QStringLiteral("VQ_GO_TO_URL"))->text();
        static_cast<QDialog*>(modal)->accept();
    });
    // The modals run nested inside this call, so every handler must have run by the time it
    // returns.
    Commands().Trigger(VQCommand::kGoTo);
    ASSERT_TRUE(answerer.AllAnswered());
    EXPECT_EQ(typed, "http://lantern.example/");
    // Checked first because back() on an empty vector is undefined and would crash instead of
    // failing.
    ASSERT_FALSE(CVQFakeBrowserControl::Last()->navigations.empty());
    EXPECT_EQ(CVQFakeBrowserControl::Last()->navigations.back(), QUrl("http://lantern.example/"));
}

// The wizard is walked up to its import page, Import is opened from there, and the address it
// returns must appear in the page's importUrl field.
TEST_F(ImportWindowTest, WizardImportPageTakesABookmark) {
    Start();
    // With wizards on, the New command opens the project wizard, which the next handler asserts.
    app->Options().wizards = 1;
    QString imported;
    answerer.Handle([](QWidget* modal) {
        auto* wizard = qobject_cast<CVQPrjWiz*>(modal);
        ASSERT_NE(wizard, nullptr);
        wizard->Next();
        wizard->findChild<QLineEdit*>(QStringLiteral("VQ_TITLE"))->setText("Lantern");
        wizard->Next();
        // The second choice of the address-method page leads to the import page, as the assert
        // below checks.
        wizard->PageWidget(VQWizPage::kAddressMethod)->findChildren<QRadioButton*>().at(1)->click();
        wizard->Next();
        ASSERT_EQ(wizard->Page(), VQWizPage::kImport);
        QWidget* page = wizard->PageWidget(VQWizPage::kImport);
        page->findChildren<QRadioButton*>().at(0)->click();
        // Queued for the same reason as in ImportFrom: the Import dialog must open after this
        // handler returns.
        QTimer::singleShot(0, page->findChild<QPushButton*>(QStringLiteral("import")),
                           &QPushButton::click);
    });
    AnswerImport();
    // Once Import closes, the wizard is the modal again; rejecting it ends the wizard after the
    // field has been read.
    answerer.Handle([&](QWidget* modal) {
        imported = modal->findChild<QLineEdit*>(QStringLiteral("importUrl"))->text();
        static_cast<QDialog*>(modal)->reject();
    });
    Commands().Trigger(VQCommand::kNew);
    ASSERT_TRUE(answerer.AllAnswered());
    EXPECT_EQ(imported, "http://lantern.example/");
}

// Serves the version file from a loopback server, with the version it reports changeable between
// runs of the check.
class VersionWindowTest : public CVQWindowFixture {
protected:
    void SetUp() override {
        // The handler runs on the server's thread while Serve writes on the test's thread, so
        // m_version is read and written only under m_lock.
        server.Get("/d/vq_pocketpc_version.xml",
                   [this](const httplib::Request&, httplib::Response& response) {
                       const std::lock_guard lock(m_lock);
                       response.set_content(
                           "<versions><product version=\"" + m_version +
                               "\"><features>Dark theme</features>"
                               "<download url=\"https://example.org/get\"/></product></versions>",
                           "text/xml");
                   });
        // Failing here stops the test before any check runs against a server that is not
        // listening.
        ASSERT_TRUE(server.Start());
    }

    CVQVersionCheck& Check() { return *Frame().findChild<CVQVersionCheck*>(); }
    void Serve(const std::string& version) {
        const std::lock_guard lock(m_lock);
        m_version = version;
    }
    // "Check Version" as the user clicks it; the window goes on while the file is fetched.
    CVQVersion::VQOutcome RunCommand() {
        // The spy is attached before the command, so a Finished emitted at any point after it is
        // counted.
        QSignalSpy finished(&Check(), &CVQVersionCheck::Finished);
        Commands().Trigger(VQCommand::kCheckVersion);
        // Still running right after Trigger returns shows that the command does not block the
        // window while the file is fetched.
        EXPECT_TRUE(Check().Running());
        EXPECT_TRUE(WaitUntil([&] { return finished.count() == 1; }, 15000));
        // On a time-out the spy is empty and kStopped is returned instead, so the caller's
        // comparison fails rather than reading an argument that is not there; otherwise the
        // outcome is the first argument of the first Finished.
        return finished.isEmpty() ? CVQVersion::VQOutcome::kStopped
                                  : finished.front().front().value<CVQVersion::VQOutcome>();
    }

    CVQTestHttpServer server;
    CVQModalAnswerer answerer;
    std::mutex m_lock;
    std::string m_version;
};

// Three runs against one server: a newer version is offered and its download opened, an equal one
// gets an information box, and a port with no listener gets a warning.
TEST_F(VersionWindowTest, CheckVersionOffersTheNewVersionOrSaysWhy) {
    Start();
    // versionUrl names the folder; the server's only route is /d/vq_pocketpc_version.xml, so the
    // check must add the file name itself.
    app->Options().versionUrl = server.Url("/d");
    std::vector<QUrl> opened;
    // The opener records the URLs instead of handing them to a real browser.
    Check().SetUrlOpener([&](const QUrl& url) { opened.push_back(url); });

    Serve("5.1 beta");
    answerer.Handle([](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), "New Version");
        EXPECT_EQ(modal->findChild<QLabel*>(QStringLiteral("VQ_VERSION_NUMBER"))->text(),
                  "5.1 beta");
        static_cast<QDialog*>(modal)->accept(); // Yes
    });
    EXPECT_EQ(RunCommand(), CVQVersion::VQOutcome::kNewer);
    // Answering Yes opens the download address taken from the served XML.
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl("https://example.org/get")});
    // The date of this successful check is stored; the last test shows that a date of today keeps
    // the automatic check from starting.
    EXPECT_EQ(app->Options().versionUpdated, CVQVersion::Today());

    Serve("5.0");
    answerer.Answer(QMessageBox::Ok);
    EXPECT_EQ(RunCommand(), CVQVersion::VQOutcome::kLatest);

    // Nothing listens on this port, so the download fails and the outcome is kNotDownloaded.
    app->Options().versionUrl =
        "http://127.0.0.1:" + std::to_string(CVQTestHttpServer::UnusedPort()) + "/d";
    answerer.Answer(QMessageBox::Ok);
    EXPECT_EQ(RunCommand(), CVQVersion::VQOutcome::kNotDownloaded);
    ASSERT_TRUE(answerer.AllAnswered());
    // One entry per answered modal in order: index 0 is the New Version dialog, 1 and 2 the two
    // message boxes.
    ASSERT_EQ(answerer.Texts().size(), 3);
    EXPECT_EQ(answerer.Texts()[1], "You are running the latest program version.");
    EXPECT_EQ(answerer.Icons()[1], QMessageBox::Information);
    // Only the start is fixed; the text that follows can differ, and the streamed text shows the
    // whole message when the check fails.
    EXPECT_TRUE(answerer.Texts()[2].startsWith("Cannot check for a new version"))
        << answerer.Texts()[2].toStdString();
    EXPECT_EQ(answerer.Icons()[2], QMessageBox::Warning);
}

// Closing the window while a slow server holds the check ends the check; nothing waits for it.
TEST_F(VersionWindowTest, ClosingTheWindowEndsARunningCheck) {
    // The pattern matches whatever file the check requests under /slow; the reply is held back for
    // three seconds.
    server.Get("/slow/.*", [](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        response.set_content("<product version=\"9\"/>", "text/xml");
    });
    Start();
    app->Options().versionUrl = server.Url("/slow");
    Commands().Trigger(VQCommand::kCheckVersion);
    ASSERT_TRUE(Check().Running());
    const auto start = std::chrono::steady_clock::now();
    // Stop must return well inside the server's three-second delay, which shows that closing does
    // not wait for the reply.
    Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// The automatic check waits two seconds after a project was opened, when one is due.
TEST_F(VersionWindowTest, OpeningAProjectStartsTheAutomaticCheckWhenDue) {
    // Three openings in turn: updates off, already checked today, and finally due.
    Start();
    Frame().Host().New();
    // The fixture's options have CheckUpdates off until the next block turns it on.
    EXPECT_FALSE(Check().Timer().isActive()) << "CheckUpdates is off";
    Frame().Host().Close();

    app->Options().checkUpdates = 1;
    app->Options().versionUpdated = CVQVersion::Today();
    Frame().Host().New();
    EXPECT_FALSE(Check().Timer().isActive()) << "checked today";
    Frame().Host().Close();

    // With no stored date a check is due, so opening a project starts the delay timer.
    app->Options().versionUpdated.reset();
    Frame().Host().New();
    EXPECT_TRUE(Check().Timer().isActive());
    EXPECT_EQ(Check().Timer().interval(), CVQVersionCheck::kDelayMs);
    // Stopped so the delayed check does not start a fetch while the window is torn down.
    Check().Timer().stop();
}

} // namespace
