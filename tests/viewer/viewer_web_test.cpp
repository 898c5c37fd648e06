// The browser view over the real web engine: stored pages load from the device folder, the
// history follows what loaded, and the switches change what the engine shows. Runs on a display.
#include "tests/support/qt_printers.h"
#include "tests/viewer/contents_fixture.h"
#include "tests/viewer/viewer_fixture.h"
#include "viewer/browser_window.h"
#include "viewer/main_window.h"
#include "viewer/web_html_control.h"
#include "viewer/welcome_window.h"

#include <QFileInfo>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <gtest/gtest.h>

namespace {

// Upper bound in milliseconds for every wait on the engine, shared by WaitForLoad, Evaluate and
// the polling loops below; a wait that runs past it makes the check fail instead of hanging the
// run.
constexpr int kLoadTimeoutMs = 20000;

// Each test gets a fresh viewer fixture built on the real web control factory, so pages are laid
// out and scripted by the engine itself.
class ViewerWeb : public ::testing::Test {
protected:
    // The welcome page is turned off before any Start, so a start goes straight to the projects or
    // contents; TheWelcomePageShowsItsLogo turns it back on for its own run.
    ViewerWeb() : m_viewer(CVQWebHtmlControl::Factory()) { m_viewer.SetOption("ShowWelcome", "0"); }

    CVQBrowserWindow* Browser() { return m_viewer.App().MainWindow()->Browser(); }
    // Looked up anew on every call and never kept, because Hide Pictures replaces the control and
    // with it the view that scripts must run in.
    QWebEngineView* View() {
        return qobject_cast<CVQWebHtmlControl*>(Browser()->Control())->View();
    }

    // Opens the contents file and shows its first page.
    void StartOn(const std::string& contentsFile) {
        m_viewer.Start(QString::fromStdString(contentsFile))->Execute(VQViewerCommand::Browse);
        ASSERT_TRUE(WaitForLoad());
    }

    // A project of one page, opened and shown.
    void StartOnPage(const std::string& name, const std::string& html) {
        // The page goes into a folder named after the project, and the contents file beside it
        // gets two rows; only the second names a file, through a backslash path relative to the
        // documents folder.
        WriteFile(m_viewer.Documents() + "/" + name + "/index.html", html);
        WriteContentsFile(m_viewer.Documents() + "/" + name + ".vqx",
                          {{1, 0, 0, name, "", -1}, {2, 1, 2, name, name + "\\index.html", 0}});
        StartOn(m_viewer.Documents() + "/" + name + ".vqx");
    }

    // The short pause first gives a navigation that has just been started time to raise IsLoading;
    // without it the condition could already hold on the page shown before and return at once.
    // Returns false on timeout.
    bool WaitForLoad() {
        QTest::qWait(50);
        return QTest::qWaitFor(
            [this] { return !Browser()->IsLoading() && !Browser()->CurrentAddress().isEmpty(); },
            kLoadTimeoutMs);
    }

    // Goes to a page as the address bar does, and waits for it.
    bool Go(const std::string& relative) {
        m_viewer.App().MainWindow()->Browser()->Navigate(
            QStringLiteral("file://") +
            QString::fromStdString(m_viewer.Documents() + "/" + relative));
        return WaitForLoad();
    }

    // Runs a script beside the page's own (pages run without scripting) and returns its result.
    QVariant Evaluate(const QString& script, QWebEngineView* view = nullptr) {
        // runJavaScript answers through a callback later on the event loop; the flag lets qWaitFor
        // spin that loop until the result has arrived. If it never arrives, an empty QVariant
        // comes back, which reads as "", 0 or false.
        QVariant result;
        bool done = false;
        (view ? view : View())
            ->page()
            ->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& value) {
                result = value;
                done = true;
            });
        // The script text is printed on failure so that a timed-out evaluation can be told apart
        // from the others.
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kLoadTimeoutMs)) << script.toStdString();
        return result;
    }

    CVQViewerFixture m_viewer;
};

TEST_F(ViewerWeb, StoredPagesLoadWithBlanksInTheirPathsAndFillTheHistory) {
    // WriteProject writes a project whose first page has the title "Home" and which also holds "a
    // b.html" with the title "Spaced"; the documents folder is "My Documents", so its blank shows
    // as %20 in the address.
    StartOn(WriteProject(m_viewer.Documents(), "News", "News"));
    EXPECT_EQ(Evaluate("document.title").toString(), "Home");
    EXPECT_TRUE(Browser()->CurrentAddress().endsWith("/My%20Documents/News/index.html"));

    // A link inside the page is the engine's business; the history follows it.
    ASSERT_TRUE(Go("News/a b.html"));
    EXPECT_EQ(Evaluate("document.title").toString(), "Spaced");
    // Two loads give two entries. Refresh reloads the same page without adding one, and Back drops
    // the newest entry, so the size falls from 2 to 1.
    EXPECT_EQ(m_viewer.App().History().Size(), 2u);
    m_viewer.App().MainWindow()->Execute(VQViewerCommand::Refresh);
    ASSERT_TRUE(WaitForLoad());
    EXPECT_EQ(m_viewer.App().History().Size(), 2u);
    m_viewer.App().MainWindow()->Execute(VQViewerCommand::Back);
    ASSERT_TRUE(WaitForLoad());
    EXPECT_EQ(Evaluate("document.title").toString(), "Home");
    EXPECT_EQ(m_viewer.App().History().Size(), 1u);
}

// Pages p1 to p11 get titles "1" to "11". Start without a file opens no project, so every page
// comes only through Go.
TEST_F(ViewerWeb, ElevenPagesLeaveTenAndBackStopsAfterNine) {
    for (int page = 1; page <= 11; ++page)
        WriteFile(m_viewer.Documents() + "/Site/p" + std::to_string(page) + ".html",
                  "<title>" + std::to_string(page) + "</title>");
    m_viewer.Start();
    for (int page = 1; page <= 11; ++page)
        ASSERT_TRUE(Go("Site/p" + std::to_string(page) + ".html")) << page;
    // The history keeps the ten newest entries: p1 is dropped and p2 to p11 remain.
    EXPECT_EQ(m_viewer.App().History().Size(), 10u);
    QStringList titles;
    for (int step = 0; step < 10; ++step) {
        m_viewer.App().MainWindow()->Execute(VQViewerCommand::Back);
        ASSERT_TRUE(WaitForLoad());
        titles << Evaluate("document.title").toString();
    }
    // From p11, nine Backs reach p10 down to p2. The tenth finds no older entry and loads nothing,
    // so p2 stays shown and its title "2" is read twice.
    EXPECT_EQ(titles, (QStringList{"10", "9", "8", "7", "6", "5", "4", "3", "2", "2"}));
}

TEST_F(ViewerWeb, HidePicturesReloadsWithoutThemAtTheSameSettings) {
    // A 40-by-30 picture, so its natural width of 40 shows that it was fetched; 0 after the switch
    // shows that it was not.
    WriteFile(m_viewer.Documents() + "/Pics/img/dot.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='30'/>");
    StartOnPage("Pics", "<title>Pictures</title><img src='img/dot.svg'>");
    const QString pictureWidth = "document.images[0].naturalWidth";
    EXPECT_EQ(Evaluate(pictureWidth).toInt(), 40);
    m_viewer.App().MainWindow()->Execute(VQViewerCommand::TextLarger);
    // The zoom reached through Text Larger is kept, so that it can be compared with the zoom of
    // the view that replaces this one.
    const double zoom = View()->zoomFactor();
    EXPECT_GT(zoom, 1.0);

    // The switch re-creates the engine's view, whose first moments look loaded and empty: wait
    // for the page itself.
    m_viewer.App().MainWindow()->Execute(VQViewerCommand::HidePictures);
    ASSERT_TRUE(WaitForLoad());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Each poll runs a script, and Evaluate waits for it; an empty string means the page
            // is not complete yet, or is not the "Pictures" page.
            return Evaluate("document.readyState == 'complete' ? document.title : ''").toString() ==
                   "Pictures";
        },
        kLoadTimeoutMs));
    EXPECT_EQ(Evaluate(pictureWidth).toInt(), 0);
    EXPECT_DOUBLE_EQ(View()->zoomFactor(), zoom);
    // The element found by this id is present in the new view, so Fit to Screen, which is on at
    // start, is applied there as well.
    EXPECT_TRUE(Evaluate("!!document.getElementById('vq-fit-to-screen')").toBool());
}

TEST_F(ViewerWeb, FitToScreenKeepsWidePagesWithinTheWindow) {
    // A 2000-pixel block, wider than the window, so that fitting or not fitting decides whether
    // the page scrolls sideways.
    StartOnPage("Wide", "<title>Wide</title><div style='width:2000px'>wide</div>");
    const QString overflow = "document.documentElement.scrollWidth > window.innerWidth";
    // Fit to Screen is on at start, so there is no overflow. The first switch turns it off and the
    // page overflows; the second turns it on again. The checks come right after each switch, with
    // no wait for a load.
    EXPECT_FALSE(Evaluate(overflow).toBool());
    m_viewer.App().MainWindow()->Execute(VQViewerCommand::FitToScreen);
    EXPECT_TRUE(Evaluate(overflow).toBool());
    m_viewer.App().MainWindow()->Execute(VQViewerCommand::FitToScreen);
    EXPECT_FALSE(Evaluate(overflow).toBool());
}

TEST_F(ViewerWeb, ALinkToAFileTheControlDoesNotShowOpensItWithTheDesktopsHandler) {
    const std::string archive = m_viewer.Documents() + "/Files/data.zip";
    // A 22-byte file written under a .zip name; only the name and the link to it matter to the
    // check.
    WriteFile(archive, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    StartOnPage("Files", "<title>Files</title><a id='file' href='data.zip'>data</a>");
    QList<QUrl> opened;
    // The opener is replaced by one that records the URL, so nothing is handed to the desktop
    // while the test runs.
    Browser()->SetFileOpener([&](const QUrl& file) { opened << file; });
    const QString shown = Browser()->CurrentAddress();

    Evaluate("document.getElementById('file').click(); true");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, kLoadTimeoutMs));
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(archive))});
    // The offered file neither changes the shown address nor starts a load.
    EXPECT_EQ(Browser()->CurrentAddress(), shown);
    EXPECT_FALSE(Browser()->IsLoading());
}

TEST_F(ViewerWeb, ALinkToAPageTheCopyDoesNotHoldShowsTheOfflineErrorPage) {
    WriteFile(m_viewer.Documents() + "/Site/index.html",
              "<title>Home</title><a id='gone' href='gone.html'>gone</a>");
    // The third row names a file that is never written, so a click on the link in the home page
    // finds nothing on disk.
    WriteContentsFile(m_viewer.Documents() + "/Site.vqx",
                      {{1, 0, 0, "Site", "", -1},
                       {2, 1, 2, "Site", "Site\\index.html", 0},
                       {2, 1, 0, "gone.html", "Site\\gone.html", 1}});
    StartOn(m_viewer.Documents() + "/Site.vqx");

    Evaluate("document.getElementById('gone').click(); true");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return Evaluate("document.readyState == 'complete' ? document.body.innerText : ''")
                .toString()
                .contains("This page is not accessible offline.");
        },
        kLoadTimeoutMs));
    const QString text = Evaluate("document.body.innerText").toString();
    EXPECT_TRUE(text.contains("The file is not on this device")) << text.toStdString();
    // The error page's first link carries the missing page's name on the host example.org.
    EXPECT_EQ(Evaluate("document.links[0].href").toString(), "http://example.org/gone.html");
    const QString page = QUrl(Browser()->CurrentAddress()).toLocalFile();
    // The error page is served from a local file whose name begins with "vq"; its path is kept to
    // check below that it is gone after a restart.
    EXPECT_TRUE(QFileInfo(page).fileName().startsWith("vq")) << page.toStdString();

    // The missing page leaves no history entry: Back goes to the page that linked to it.
    m_viewer.App().MainWindow()->Execute(VQViewerCommand::Back);
    ASSERT_TRUE(WaitForLoad());
    EXPECT_EQ(Evaluate("document.title").toString(), "Home");
    // The page is of this run only.
    EXPECT_TRUE(QFileInfo::exists(page));
    m_viewer.Quit();
    m_viewer.Start();
    // The file is gone after a quit and a new start.
    EXPECT_FALSE(QFileInfo::exists(page));
}

TEST_F(ViewerWeb, TheWelcomePageShowsItsLogo) {
    m_viewer.SetOption("ShowWelcome", "1");
    CVQMainWindow* window = m_viewer.Start();
    // The welcome page has a web control of its own, so its scripts run in that control's view and
    // not in the browser's.
    auto* welcome = qobject_cast<CVQWebHtmlControl*>(window->Welcome()->Control());
    ASSERT_NE(welcome, nullptr);
    const QString loaded = "document.readyState == 'complete' && document.images.length == 1";
    // Polls until the page is complete and its one picture is in the document, before the
    // picture's size is read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Evaluate(loaded, welcome->View()).toBool(); },
                                kLoadTimeoutMs));
    EXPECT_EQ(Evaluate("document.images[0].naturalWidth", welcome->View()).toInt(), 128);
    EXPECT_TRUE(Evaluate("document.body.innerText", welcome->View())
                    .toString()
                    .contains("Welcome to Velloquin!"));
}

} // namespace
