// The integrated browser on the web engine: a page of the copy that is missing shows the offline
// error page in its place, and a file the engine does not show opens with the desktop's handler.
#include "desktop/shell/app.h"
#include "desktop/shell/browser/browser_view.h"
#include "desktop/shell/browser/web_browser_control.h"
#include "desktop/shell/main_frame.h"
#include "platform/registry.h"
#include "tests/shell/filtered_project.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

using vq::test::WriteFile;

// Upper bound for each WaitFor loop. Both tests wait on loads the web engine runs asynchronously,
// so the loop gets up to 20 seconds before the condition is checked one last time.
constexpr int kLoadTimeoutMs = 20000;

// Each test gets its own temporary directory, registry file and desktop data directory. The
// application is created only by Start, so a test that fails before Start leaves m_app null and
// the destructor skips shutdown.
class BrowserWeb : public ::testing::Test {
protected:
    BrowserWeb() {
        // Points the desktop data directory into the temporary directory, so data the app writes
        // there stays in m_dir; the first test expects the error page under it.
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(m_dir.File("data")));
        // Sets the listed options to 0 in the registry file the app will read. Flush writes them
        // out before Start opens the same path with a second CVQRegistry.
        CVQRegistry registry(m_registryPath);
        for (const char* name : {"FirstRun", "ShowTips", "AutoLoad", "CheckUpdates", "ShowWelcome"})
            registry.WriteInt("Options", name, 0);
        registry.Flush();
    }
    ~BrowserWeb() override {
        if (!m_app)
            return;
        // The main frame is closed before ExitInstance, so the window is gone while the app is
        // still whole.
        m_app->MainFrame()->close();
        m_app->ExitInstance();
    }

    CVQMainFrame& Start() {
        // The browser pane gets the web engine's control from this factory rather than a fake one,
        // so real page loads and link clicks happen.
        m_app = std::make_unique<CVQApp>(std::make_unique<CVQRegistry>(m_registryPath),
                                         CVQWebBrowserControl::Factory());
        EXPECT_TRUE(m_app->InitInstance({}));
        return *m_app->MainFrame();
    }

    // Runs pending events for at most 50 ms per pass until done() holds or kLoadTimeoutMs passes.
    // It returns a fresh done(), so a condition met exactly at the timeout still counts as
    // success.
    template <typename Done> bool WaitFor(Done done) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < kLoadTimeoutMs)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        return done();
    }

    CVQTempDir m_dir;
    // Built from m_dir, which is declared above it; that declaration order is what makes m_dir
    // exist when this initializer runs.
    std::string m_registryPath = m_dir.File("Velloquin.conf");
    // Declared last, so it is destroyed before m_registryPath and m_dir, after the destructor body
    // has already shut the app down.
    std::unique_ptr<CVQApp> m_app;
};

TEST_F(BrowserWeb, AMissingFileOfTheCopyShowsTheErrorPage) {
    const CVQFilteredProject project = MakeFilteredProject(m_dir.Path());
    ASSERT_FALSE(project.projectFile.empty());
    CVQMainFrame& frame = Start();
    ASSERT_TRUE(frame.OpenProject(QString::fromStdString(project.projectFile)));

    // project.missingFile is the path handed to the browser; the browser is expected to show a
    // page from the data directory in its place.
    frame.ShowPage(QUrl::fromLocalFile(QString::fromStdString(project.missingFile)));
    const QString errors = QString::fromStdString(m_dir.File("data"));
    // The result of WaitFor is not checked. The EXPECT below repeats the check and prints the URL
    // actually shown when it fails.
    WaitFor([&] { return frame.Browser()->Url().toLocalFile().startsWith(errors); });
    const QString shown = frame.Browser()->Url().toLocalFile();
    EXPECT_TRUE(shown.startsWith(errors)) << frame.Browser()->Url().toString().toStdString();
    // The page shown in place of the missing file has a name starting with "vq".
    EXPECT_TRUE(QFileInfo(shown).fileName().startsWith("vq"));
}

TEST_F(BrowserWeb, ALinkToAFileTheEngineDoesNotShowOpensItWithTheDesktopsHandler) {
    const std::string page = m_dir.File("site/index.html");
    const std::string archive = m_dir.File("site/files/data.zip");
    std::filesystem::create_directories(m_dir.File("site/files"));
    WriteFile(page, "<title>Home</title><a id='file' href='files/data.zip'>data</a>");
    WriteFile(archive, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    CVQMainFrame& frame = Start();
    QList<QUrl> opened;
    // Replaces the desktop handler with a recorder, so nothing outside the process opens and every
    // URL handed on is collected in opened.
    frame.Browser()->SetFileOpener([&](const QUrl& file) { opened << file; });
    frame.ShowPage(QUrl::fromLocalFile(QString::fromStdString(page)));
    // The title "Home" comes from the page's own title element, so the page has loaded before the
    // script clicks its link.
    ASSERT_TRUE(WaitFor([&] { return frame.Browser()->Control()->Title() == "Home"; }))
        << frame.Browser()->Url().toString().toStdString() << " "
        << frame.Browser()->Control()->Title().toStdString();

    // The QWebEngineView is looked up among the control's children to run script in its page.
    auto* view = frame.Browser()->Control()->findChild<QWebEngineView*>();
    ASSERT_NE(view, nullptr);
    // The click makes the engine navigate to the archive, which it does not show, so the browser
    // must pass the link to the opener.
    view->page()->runJavaScript("document.getElementById('file').click();");
    ASSERT_TRUE(WaitFor([&] { return !opened.isEmpty(); }));
    // Exactly one URL: the relative href resolved against the page into the archive's absolute
    // local path.
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(archive))});
    // The browser stays on the page rather than following the link.
    EXPECT_EQ(frame.Browser()->Url(), QUrl::fromLocalFile(QString::fromStdString(page)));
}

} // namespace
