// The dial-up connection against a recording stand-in for nmcli: which downloads dial, what is
// handed over, the system's messages, hanging up after a download and a stop while dialing.
#include "core/net/dial_up.h"
#include "core/project/doc.h"
#include "tests/support/fake_nmcli.h"

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Calls = std::vector<std::string>;

// These are the two listing calls CVQRas makes; Changes() leaves them out, so the tests compare
// only the calls that change a connection.
constexpr const char* kListProfiles = "-t -f NAME,TYPE connection show";
constexpr const char* kListActive = "-t -f NAME connection show --active";

// Records the status texts under a lock. ShowMessage does nothing and Ask gives back the
// preselected answer, so no test waits on a user.
class CVQStatusLog : public CVQDocObserver {
public:
    void ShowMessage(const std::string&, VQIcon) override {}
    VQAnswer Ask(const std::string&, bool, VQAnswer preselected) override { return preselected; }
    void StatusText(const std::string& text) override {
        const std::lock_guard lock(m_lock);
        texts.push_back(text);
    }
    std::vector<std::string> texts;

private:
    std::mutex m_lock;
};

class RasTest : public ::testing::Test {
protected:
    // The fake lists two profiles in nmcli's terse form, where the colon in "Modem:1" is written
    // as "\:"; rasEntry holds the plain name. PutOnPath comes before any CVQRas is built.
    RasTest() : nmcli("Modem\\:1:gsm\nHome LAN:802-3-ethernet\n"), doc(options) {
        nmcli.PutOnPath();
        options.connType = CVQRas::kDialUp;
        options.rasEntry = "Modem:1";
        options.rasUserId = "joe";
        // The space checks that the password reaches the password file unchanged.
        options.rasUserPsw = "se cret";
        doc.SetObserver(&status);
    }
    // Counts as dialed when any recorded call contains "connection up".
    static bool Dialed(const CVQFakeNmcli& fake) {
        const Calls calls = fake.Calls();
        return std::any_of(calls.begin(), calls.end(), [](const std::string& call) {
            return call.find("connection up") != std::string::npos;
        });
    }
    // The calls that changed something: the listings left out.
    Calls Changes() const {
        Calls changes;
        for (const std::string& call : nmcli.Calls())
            if (call != kListProfiles && call != kListActive)
                changes.push_back(call);
        return changes;
    }

    CVQFakeNmcli nmcli;
    CVQProgramOptions options;
    CVQDoc doc;
    CVQStatusLog status;
};

// PATH is empty only while the constructor runs, which shows that availability is fixed when
// CVQRas is built.
TEST_F(RasTest, WithoutNmcliNothingIsOfferedOrDialed) {
    const char* path = std::getenv("PATH");
    const std::string saved = path ? path : "";
    CVQTempDir empty;
    ::setenv("PATH", empty.Path().c_str(), 1);
    CVQRas ras(options);
    ::setenv("PATH", saved.c_str(), 1);
    EXPECT_FALSE(ras.IsAvailable());
    std::vector<std::string> entries = {"stale"};
    // EnumEntries empties the vector even when it fails.
    EXPECT_FALSE(ras.EnumEntries(entries));
    EXPECT_TRUE(entries.empty());
    // Without nmcli a download still goes ahead, and no call is made.
    EXPECT_TRUE(ras.ConnectForDownload(doc));
    EXPECT_TRUE(nmcli.Calls().empty());
}

TEST_F(RasTest, EntriesAreTheProfiles) {
    CVQRas ras(options);
    ASSERT_TRUE(ras.IsAvailable());
    std::vector<std::string> entries;
    ASSERT_TRUE(ras.EnumEntries(entries));
    // The "\:" escape is undone, and the profile type is not part of the entry.
    EXPECT_THAT(entries, ElementsAre("Modem:1", "Home LAN"));
}

TEST_F(RasTest, ADownloadDialsOnlyAModemConnectionThatIsNotUp) {
    // By the case names, connType 0 is direct, 1 a modem and 2 the system's settings.
    const struct {
        const char* name;
        int connType;
        const char* active;
        bool dials;
    } cases[] = {
        {"direct", 0, "", false},
        {"the system's settings with a modem entry chosen", 2, "", false},
        {"the entry is up already", 1, "MODEM\\:1\n", false},
        {"a modem", 1, "Home LAN\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses a fresh fake, so Dialed sees only that case's calls.
        CVQFakeNmcli fresh("Modem\\:1:gsm\n");
        fresh.PutOnPath();
        fresh.SetActive(c.active);
        options.connType = c.connType;
        CVQRas ras(options);
        EXPECT_TRUE(ras.ConnectForDownload(doc));
        EXPECT_EQ(ras.DialledInThisRun(), c.dials);
        EXPECT_EQ(ras.ConnectedByUs(), c.dials);
        EXPECT_EQ(Dialed(fresh), c.dials);
    }
}

TEST_F(RasTest, DialingHandsOverTheUserAndThePasswordFile) {
    CVQRas ras(options);
    // Given "modem:1", the calls below use the profile's own spelling "Modem:1".
    ASSERT_TRUE(ras.Dial("modem:1", doc));
    const Calls changes = Changes();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0], "connection modify --temporary id Modem:1 gsm.username joe");
    // The password does not appear in the arguments; only the path of a file follows passwd-file.
    EXPECT_THAT(changes[1], HasSubstr("--wait 90 connection up id Modem:1 passwd-file /"));
    // The password went through a file nobody else reads, removed after the call.
    EXPECT_EQ(nmcli.PasswordFileSeen(), "gsm.password:se cret\n");
    // 12 is the length of "passwd-file ", so file is the path handed to nmcli.
    const std::string file = changes[1].substr(changes[1].find("passwd-file ") + 12);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_THAT(status.texts, ElementsAre("Connecting..."));
    // After the dial the fake reports the line as active.
    EXPECT_EQ(nmcli.Active(), "Modem\\:1\n");
}

TEST_F(RasTest, AFailedDialKeepsTheSystemsMessageOnce) {
    nmcli.FailWith("Error: Connection activation failed: No carrier.\n");
    CVQRas ras(options);
    // The "Error: " prefix of nmcli's message is not kept.
    EXPECT_FALSE(ras.ConnectForDownload(doc));
    EXPECT_FALSE(ras.DialledInThisRun());
    EXPECT_EQ(ras.TakeLastError(), "Connection activation failed: No carrier.");
    // TakeLastError empties the message, so a second call gives "".
    EXPECT_EQ(ras.TakeLastError(), "");
    // With no entry chosen, the program's own message is given instead.
    options.rasEntry.clear();
    EXPECT_FALSE(ras.ConnectForDownload(doc));
    EXPECT_EQ(ras.TakeLastError(), "No dial-up connection is chosen in the program options.");
}

TEST_F(RasTest, HangingUpAfterADownloadThatDialed) {
    std::vector<std::string> countdowns;
    bool goAhead = false;
    // The countdown gets the seconds and the text; returning false cancels the hang-up.
    const CVQRas::Countdown countdown = [&](int seconds, const std::string& text) {
        countdowns.push_back(text + " / " + std::to_string(seconds));
        return goAhead;
    };
    CVQRas ras(options);
    // A line that was up before the download is never the program's to end.
    nmcli.SetActive("Modem\\:1\n");
    ASSERT_TRUE(ras.ConnectForDownload(doc));
    ras.DisconnectAfterDownload(true, countdown, doc);
    EXPECT_TRUE(countdowns.empty());

    nmcli.SetActive("");
    ASSERT_TRUE(ras.ConnectForDownload(doc));
    // With the first argument false no countdown is shown.
    ras.DisconnectAfterDownload(false, countdown, doc); // nobody asked for it
    EXPECT_TRUE(countdowns.empty());
    ras.DisconnectAfterDownload(true, countdown, doc); // cancelled: the line stays up
    // A 5-second countdown is offered, and its false answer leaves the line up.
    EXPECT_THAT(countdowns, ElementsAre("Disconnecting in %d seconds / 5"));
    EXPECT_EQ(nmcli.Active(), "Modem\\:1\n");

    goAhead = true;
    status.texts.clear();
    // The completed run state is what makes "Completed..." follow "Disconnecting..." below.
    doc.EditSettings([&](CVQPrjSettings& s) { s.runState = kRunCompleted; });
    ras.DisconnectAfterDownload(true, countdown, doc);
    EXPECT_EQ(Changes().back(), "connection down id Modem:1");
    EXPECT_EQ(nmcli.Active(), "");
    EXPECT_FALSE(ras.ConnectedByUs());
    EXPECT_THAT(status.texts, ElementsAre("Disconnecting...", "Completed..."));
    // After the hang-up no active connection is left, so HangUp fails.
    EXPECT_FALSE(ras.HangUp("Modem:1", doc)) << "no active connection left";
}

TEST_F(RasTest, AStopEndsTheWaitForTheLine) {
    nmcli.HangOnActivation();
    CVQRas ras(options);
    // Setting the stop only after the fake saw "connection up" makes sure it ends the wait for the
    // line, not an earlier step.
    std::thread stopper([&] {
        // The stop comes once nmcli was asked to bring the line up.
        while (!Dialed(nmcli))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        doc.Run().stopRequest.Set();
    });
    EXPECT_FALSE(ras.Dial("Modem:1", doc));
    stopper.join();
    EXPECT_EQ(ras.TakeLastError(), "Dialing was cancelled.");
    // A cancelled dial does not count as dialed in this run.
    EXPECT_FALSE(ras.DialledInThisRun());
}

} // namespace
