// The desktop program started on a registry of the test's own, with a stand-in browser: for the
// window tests of the first start, the export, the encrypted project and the dial-up line.
#pragma once

#include "desktop/shell/app.h"
#include "desktop/shell/command_set.h"
#include "desktop/shell/main_frame.h"
#include "tests/support/qt_wait.h"
#include "tests/support/temp_dir.h"

#include <QAbstractButton>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

class CVQDoc;

class CVQWindowFixture : public ::testing::Test {
protected:
    // Options the tests want off (the tip, the last project, the version check); FirstRun too
    // unless firstRun says the registry is fresh.
    explicit CVQWindowFixture(bool firstRun = false);
    ~CVQWindowFixture() override;

    CVQMainFrame& Start(const QStringList& arguments = {});
    // Closes the window and ends the program as a user's exit does.
    void Stop();

    CVQMainFrame& Frame() { return *app->MainFrame(); }
    CVQCommandSet& Commands() { return Frame().Commands(); }

    // A project of the site at startUrl, saved at dir/site.vqp with its copy to go to dir/save/.
    void SaveProject(const std::string& startUrl);
    // The project SaveProject saves, opened in a started window (the registry's "NoPacing" left
    // off, as a user's is).
    CVQDoc& OpenProject(const std::string& startUrl);
    // A project of the site at startUrl, saved at dir/site.vqp with its copy in dir/save/, opened
    // in a started window and downloaded there (until the run ended, unless told not to wait).
    void DownloadProject(const std::string& startUrl, bool waitForTheEnd = true);

    // Processes events until done, at most timeoutMs.
    // The button (or box) of widget whose text, without "&", is text.
    static QAbstractButton* Button(QWidget* widget, const QString& text);

    CVQTempDir dir;
    const std::string registryPath = dir.File("config/Velloquin.conf");
    std::unique_ptr<CVQApp> app;
};
