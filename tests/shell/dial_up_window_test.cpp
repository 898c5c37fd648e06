// The dial-up line around a download started in the window: dialed before the first address,
// and after the download hung up behind the "Disconnecting in %d seconds" countdown, which Cancel
// turns down. NetworkManager is a recording stand-in.
#include "desktop/shell/dialogs/countdown_dlg.h"
#include "platform/registry.h"
#include "tests/shell/window_fixture.h"
#include "tests/support/fake_nmcli.h"
#include "tests/support/http_test_server.h"

#include <QLabel>
#include <algorithm>

namespace {

class DialUpWindowTest : public CVQWindowFixture {
protected:
    DialUpWindowTest() {
        server.Content("/", "<a href=\"a.html\">a</a>", "text/html");
        server.Content("/a.html", "<p>a</p>", "text/html");
        server.Start();
        nmcli.PutOnPath();
        CVQRegistry registry(registryPath);
        registry.WriteInt("Options", "ConnType", 1); // "Using a modem (dial-up connection)"
        registry.WriteString("Options", "RasEntry", "Office modem");
        registry.WriteInt("Options", "AutoDisconn", 1);
        registry.Flush();
    }

    // The calls that change the line (listings left out).
    std::vector<std::string> LineCalls() const {
        std::vector<std::string> calls;
        for (const std::string& call : nmcli.Calls())
            if (call.find(" up ") != std::string::npos || call.find(" down ") != std::string::npos)
                calls.push_back(call.substr(call.find("connection")));
        return calls;
    }

    // Downloads the site and answers the hang-up countdown; the countdown's text as shown.
    QString DownloadAndAnswer(bool hangUp) {
        DownloadProject(server.Url("/"), false);
        CVQCountdownDlg* countdown = nullptr;
        EXPECT_TRUE(WaitUntil([&] { return (countdown = Frame().findChild<CVQCountdownDlg*>()); }));
        if (!countdown)
            return {};
        const QString text = countdown->findChild<QLabel*>()->text();
        if (hangUp)
            countdown->accept();
        else
            countdown->reject();
        EXPECT_TRUE(WaitUntil([&] { return !Frame().Host().DownloadRuns(); }));
        EXPECT_GT(server.CountRequests("/a.html"), 0u);
        return text;
    }

    CVQTestHttpServer server;
    CVQFakeNmcli nmcli{"Office modem:gsm\n"};
};

TEST_F(DialUpWindowTest, TheLineIsDialedFirstAndHungUpAfterTheCountdown) {
    const QString text = DownloadAndAnswer(true);
    EXPECT_TRUE(text.startsWith("Disconnecting in ")) << text.toStdString();
    ASSERT_TRUE(WaitUntil([&] { return LineCalls().size() == 2; }, 15000));
    EXPECT_EQ(LineCalls(), (std::vector<std::string>{"connection up id Office modem",
                                                     "connection down id Office modem"}));
    EXPECT_EQ(nmcli.Active(), "");
}

TEST_F(DialUpWindowTest, CancellingTheCountdownKeepsTheLineUp) {
    DownloadAndAnswer(false);
    WaitUntil([] { return false; }, 500);
    EXPECT_EQ(LineCalls(), std::vector<std::string>{"connection up id Office modem"});
    EXPECT_EQ(nmcli.Active(), "Office modem\n");
}

} // namespace
