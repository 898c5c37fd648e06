// A download driven from the window: the speed sliders' full-speed step and the status bar that
// follows the run.
#include "core/net/transfer.h"
#include "core/project/doc.h"
#include "desktop/model/speed_step.h"
#include "desktop/shell/download_info/download_info.h"
#include "desktop/shell/ribbon/ribbon_bar.h"
#include "tests/shell/window_fixture.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_gate.h"

#include <QSlider>
#include <QStatusBar>

namespace {

class FrameRunTest : public CVQWindowFixture {
protected:
    static int PauseMs(const CVQDoc& doc) {
        return vq::PacingForSpeedLevel(doc.Run().speedLevel, doc.NoPacing()).pauseMs;
    }

    CVQTestHttpServer server;
};

TEST_F(FrameRunTest, TheSlidersLastStepIsFullSpeedForTheOpenProjectAndItsRuns) {
    server.Content("/", "<p>one page</p>", "text/html");
    server.Start();
    CVQDoc& doc = OpenProject(server.Url("/"));
    ASSERT_TRUE(Frame().Ribbon());
    QSlider* ribbon = Frame().Ribbon()->SpeedSlider();
    QSlider* info = Frame().findChild<CVQDownldInfo*>()->SpeedSlider();
    EXPECT_EQ(ribbon->maximum(), vq::kFullSpeedStep);
    EXPECT_EQ(info->maximum(), vq::kFullSpeedStep);
    // The system's levels as they were: level 10 still pauses between chunks.
    EXPECT_FALSE(doc.NoPacing());
    EXPECT_EQ(PauseMs(doc), 10);

    ribbon->setValue(vq::kFullSpeedStep);
    EXPECT_TRUE(doc.Run().fullSpeed);
    EXPECT_EQ(doc.Run().speedLevel, 10);
    EXPECT_EQ(PauseMs(doc), 0);
    // A start sets the level to 10; full speed holds for the run.
    Commands().Trigger(VQCommand::kStart);
    ASSERT_TRUE(WaitUntil([&] { return !Frame().Host().DownloadRuns(); }));
    EXPECT_TRUE(doc.NoPacing());

    // And back, from either slider.
    info->setValue(10);
    EXPECT_FALSE(doc.Run().fullSpeed);
    EXPECT_EQ(PauseMs(doc), 10);
    info->setValue(vq::kFullSpeedStep);
    EXPECT_EQ(PauseMs(doc), 0);
    ribbon->setValue(1);
    EXPECT_FALSE(doc.NoPacing());
    EXPECT_EQ(doc.Run().speedLevel, 1);
    EXPECT_EQ(PauseMs(doc), 190);

    // The window's choice holds for the next project opened.
    ribbon->setValue(vq::kFullSpeedStep);
    Commands().Trigger(VQCommand::kClose);
    ASSERT_TRUE(Frame().OpenProject(QString::fromStdString(dir.File("site.vqp"))));
    EXPECT_TRUE(Frame().Host().Doc()->NoPacing());
}

TEST_F(FrameRunTest, TheStatusBarFollowsTheRunPastItsStart) {
    CVQTestGate gate;
    server.Content("/", "<a href=\"slow.html\">slow</a>", "text/html");
    server.Get("/slow.html", [&gate](const httplib::Request&, httplib::Response& response) {
        if (gate.Pass())
            response.set_content("<p>at last</p>", "text/html");
    });
    server.Start();
    OpenProject(server.Url("/"));
    Commands().Trigger(VQCommand::kStart);
    gate.WaitArrived(1);
    EXPECT_TRUE(WaitUntil(
        [&] { return Frame().statusBar()->currentMessage() == QStringLiteral("Downloading..."); },
        10000))
        << Frame().statusBar()->currentMessage().toStdString();
    gate.Release();
    EXPECT_TRUE(WaitUntil([&] { return !Frame().Host().DownloadRuns(); }));
    EXPECT_NE(Frame().statusBar()->currentMessage(), QStringLiteral("Downloading..."));
    gate.Close();
}

} // namespace
