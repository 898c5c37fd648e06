// The integrated browser on the web engine: a page of the copy that is missing shows the offline
// error page in its place.
#include "desktop/shell/app.h"
#include "desktop/shell/browser/browser_view.h"
#include "desktop/shell/browser/web_browser_control.h"
#include "desktop/shell/main_frame.h"
#include "platform/registry.h"
#include "tests/shell/filtered_project.h"
#include "tests/support/temp_dir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

TEST(BrowserWebTest, AMissingFileOfTheCopyShowsTheErrorPage) {
    CVQTempDir dir;
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir.File("data")));
    const std::string registryPath = dir.File("Velloquin.conf");
    {
        CVQRegistry registry(registryPath);
        for (const char* name : {"FirstRun", "ShowTips", "AutoLoad", "CheckUpdates"})
            registry.WriteInt("Options", name, 0);
        registry.Flush();
    }
    const CVQFilteredProject project = MakeFilteredProject(dir.Path());
    ASSERT_FALSE(project.projectFile.empty());
    CVQApp app(std::make_unique<CVQRegistry>(registryPath), CVQWebBrowserControl::Factory());
    ASSERT_TRUE(app.InitInstance({}));
    CVQMainFrame& frame = *app.MainFrame();
    ASSERT_TRUE(frame.OpenProject(QString::fromStdString(project.projectFile)));

    frame.ShowPage(QUrl::fromLocalFile(QString::fromStdString(project.missingFile)));
    const QString errors = QString::fromStdString(dir.File("data"));
    QElapsedTimer timer;
    timer.start();
    while (!frame.Browser()->Url().toLocalFile().startsWith(errors) && timer.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    const QString shown = frame.Browser()->Url().toLocalFile();
    EXPECT_TRUE(shown.startsWith(errors)) << frame.Browser()->Url().toString().toStdString();
    EXPECT_TRUE(QFileInfo(shown).fileName().startsWith("vq"));
    frame.close();
    app.ExitInstance();
}

} // namespace
