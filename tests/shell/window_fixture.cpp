#include "tests/shell/window_fixture.h"

#include "core/project/doc.h"
#include "platform/registry.h"
#include "tests/shell/fake_browser_control.h"

#include <QApplication>
#include <QElapsedTimer>
#include <chrono>
#include <thread>

// XDG_DATA_HOME is pointed into the temporary directory, and the registry is written and flushed
// here, before Start, so the program never touches the user's own data and reads these values when
// it starts.
CVQWindowFixture::CVQWindowFixture(bool firstRun) {
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir.File("data")));
    CVQRegistry registry(registryPath);
    for (const char* name : {"ShowTips", "AutoLoad", "CheckUpdates"})
        registry.WriteInt("Options", name, 0);
    if (!firstRun)
        registry.WriteInt("Options", "FirstRun", 0);
    registry.Flush();
}

CVQWindowFixture::~CVQWindowFixture() {
    if (app)
        Stop();
}

CVQMainFrame& CVQWindowFixture::Start(const QStringList& arguments) {
    app = std::make_unique<CVQApp>(std::make_unique<CVQRegistry>(registryPath),
                                   CVQFakeBrowserControl::Factory());
    app->InitInstance(arguments);
    // Lets the work queued during InitInstance run before the test touches the window.
    QApplication::processEvents();
    return *app->MainFrame();
}

// Requires a started app, since app is used without a check; the reset after ExitInstance lets the
// destructor see that nothing is left to stop.
void CVQWindowFixture::Stop() {
    if (app->MainFrame())
        app->MainFrame()->close();
    app->ExitInstance();
    app.reset();
}

// Uses a CVQDoc with default program options, separate from any started app, so the project file
// exists before a window opens it.
void CVQWindowFixture::SaveProject(const std::string& startUrl) {
    CVQProgramOptions options;
    CVQDoc doc(options);
    doc.NewProject();
    doc.EditSettings([&](CVQPrjSettings& settings) {
        settings.startUrl = {startUrl};
        settings.projectDir = dir.File("save/");
    });
    ASSERT_TRUE(doc.Save(dir.File("site.vqp")));
}

CVQDoc& CVQWindowFixture::OpenProject(const std::string& startUrl) {
    SaveProject(startUrl);
    Start();
    EXPECT_TRUE(Frame().OpenProject(QString::fromStdString(dir.File("site.vqp"))));
    return *Frame().Host().Doc();
}

void CVQWindowFixture::DownloadProject(const std::string& startUrl, bool waitForTheEnd) {
    SaveProject(startUrl);
    // Written before Start because the app reads the registry when it is built; OpenProject skips
    // this, so its downloads keep the pacing.
    CVQRegistry(registryPath).WriteInt("Options", "NoPacing", 1); // large files at full speed
    CVQMainFrame& frame = Start();
    ASSERT_TRUE(frame.OpenProject(QString::fromStdString(dir.File("site.vqp"))));
    CVQStartRequest request;
    request.type = kDownloadNew;
    ASSERT_TRUE(frame.Host().StartDownload(request));
    if (waitForTheEnd) {
        // WaitUntil gives up after its time-out, and the assertion then fails the test instead of
        // letting it hang.
        ASSERT_TRUE(WaitUntil([&] { return !frame.Host().DownloadRuns(); }));
    }
}

QAbstractButton* CVQWindowFixture::Button(QWidget* widget, const QString& text) {
    for (QAbstractButton* button : widget->findChildren<QAbstractButton*>()) {
        // Strips the '&' mnemonic marks, so "&Next" matches "Next"; the first matching child wins.
        if (button->text().remove(QLatin1Char('&')) == text)
            return button;
    }
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}
