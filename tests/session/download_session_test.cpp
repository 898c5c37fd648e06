// One download session driven the way each front end drives it: the terminal answers on the
// download's control thread and takes the end in once the engine stopped; the window answers on
// its own thread and takes the end in when the project's last notice of the run reaches it. The
// end's rules (the project saved, its lock let go, the follow-up asked) are the session's, so both
// fronts see them the same.
#include "core/engine/download_engine.h"
#include "core/net/dial_up.h"
#include "core/project/doc.h"
#include "core/project/doc_observer.h"
#include "core/project/prompt.h"
#include "core/resources/string_table.h"
#include "core/session/download_session.h"
#include "core/session/session_front.h"
#include "tests/support/http_test_server.h"
#include "tests/support/temp_dir.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// What a front was asked, and its one answer to every countdown.
class RecordingFront : public CVQSessionFront {
public:
    bool goAhead = true;
    std::vector<std::string> countdowns; // the control thread's
    std::vector<std::string> followUps;  // the end's, on the front's thread
    std::vector<std::string> refusals;
    int optionsSaved = 0;
    int shutdowns = 0;
    int closes = 0;

    // The project's notices, for a front that takes them.
    void Watch(CVQDoc&) {}

    void Refused(const std::string& text, bool) override { refusals.push_back(text); }
    bool FollowUpCountdown(int, const std::string& text) override {
        followUps.push_back(text);
        return goAhead;
    }
    void SaveOptions() override { ++optionsSaved; }
    // A test never powers anything off.
    bool ShutDownComputer() override { return ++shutdowns > 0; }
    void CloseProgram() override { ++closes; }
    bool ConfirmOutdated(const CVQOutdatedQuestion&, const CVQStopSignal&) override {
        return false;
    }

protected:
    std::mutex m_lock; // the countdowns arrive on the control thread
};

// The terminal: answers where it is asked, watches the engine, then takes the end in.
class TerminalFront : public RecordingFront {
public:
    bool Countdown(int, const std::string& text, const CVQStopSignal& stop) override {
        std::lock_guard lock(m_lock);
        countdowns.push_back(text);
        return !stop && goAhead;
    }
    CVQSessionEnd Drive(CVQDownloadSession& session) {
        while (!session.WaitUntilEnded(50ms))
            session.Tick(CVQDownloadSession::Clock::now());
        return session.RunEnded();
    }
};

// The window: the control thread posts to the window's thread (the test's) and waits through a
// prompt; the project's last notice of the run is posted the same way, and the end taken in there.
class WindowFront : public RecordingFront, private CVQDocObserver {
public:
    ~WindowFront() override {
        if (m_watched)
            m_watched->SetObserver(nullptr);
    }
    void Watch(CVQDoc& doc) {
        m_watched = &doc;
        doc.SetObserver(this);
    }
    bool Countdown(int, const std::string& text, const CVQStopSignal& stop) override {
        auto prompt = std::make_shared<CVQPrompt>();
        Post([this, prompt, text] {
            countdowns.push_back(text);
            prompt->Answer(goAhead);
        });
        return prompt->Wait(stop);
    }
    void ShowMessage(const std::string&, VQIcon) override {}
    VQAnswer Ask(const std::string&, bool, VQAnswer preselected) override { return preselected; }
    void RunEnded() override {
        Post([this] { m_end = m_session->RunEnded(); });
    }
    CVQSessionEnd Drive(CVQDownloadSession& session) {
        m_session = &session;
        const auto give_up = std::chrono::steady_clock::now() + 30s;
        while (!m_end.ended && std::chrono::steady_clock::now() < give_up) {
            std::function<void()> task;
            {
                std::unique_lock lock(m_lock);
                m_posted.wait_for(lock, 50ms, [this] { return !m_tasks.empty(); });
                if (m_tasks.empty())
                    continue;
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            task();
            session.Tick(CVQDownloadSession::Clock::now());
        }
        return m_end;
    }

private:
    void Post(std::function<void()> task) {
        std::lock_guard lock(m_lock);
        m_tasks.push_back(std::move(task));
        m_posted.notify_one();
    }
    std::condition_variable m_posted;
    std::deque<std::function<void()>> m_tasks;
    CVQDoc* m_watched = nullptr;
    CVQDownloadSession* m_session = nullptr;
    CVQSessionEnd m_end;
};

template <typename Front> class DownloadSessionTest : public ::testing::Test {
protected:
    DownloadSessionTest() {
        m_server.Content("/index.htm", "<a href=\"a.htm\">a</a>", "text/html");
        m_server.Content("/a.htm", "<p>a</p>", "text/html");
        m_server.Get("/slow.htm", [this](const httplib::Request&, httplib::Response& response) {
            for (int i = 0; i < 300 && !m_release; ++i)
                std::this_thread::sleep_for(10ms);
            response.set_content("<p>slow</p>", "text/html");
        });
        EXPECT_TRUE(m_server.Start());
        m_doc.EditSettings([&](CVQPrjSettings& s) {
            s.projectDir = m_dir.File("save/");
            s.startUrl = {m_server.Url("/index.htm")};
        });
        EXPECT_TRUE(m_doc.Save(ProjectPath()));
        m_front.Watch(m_doc);
    }
    ~DownloadSessionTest() override { m_release = true; }

    std::string ProjectPath() const { return m_dir.File("site.vqp"); }
    // Whether another program could take the project's download lock now.
    bool OthersMayDownload() {
        CVQDoc other(m_options);
        return other.LockForDownload(nullptr, ProjectPath());
    }
    int SavedRunState() {
        CVQDoc saved(m_options);
        return saved.Load(ProjectPath()) ? saved.Settings()->runState : -1;
    }

    CVQTempDir m_dir;
    CVQTestHttpServer m_server;
    std::atomic<bool> m_release{false};
    CVQProgramOptions m_options;
    CVQDoc m_doc{m_options};
    CVQRas m_ras{m_options};
    Front m_front;
};

using Fronts = ::testing::Types<TerminalFront, WindowFront>;
TYPED_TEST_SUITE(DownloadSessionTest, Fronts);

TYPED_TEST(DownloadSessionTest, TheEndIsSavedAndLetsTheLockGo) {
    CVQDownloadSession session(this->m_doc, this->m_ras, this->m_options, this->m_front);
    ASSERT_EQ(session.Start({}), VQSessionStart::kStarted);
    // Held from the start until the front took the end in, however soon the engine ends.
    EXPECT_FALSE(this->OthersMayDownload());
    EXPECT_TRUE(session.Runs());
    EXPECT_EQ(session.Start({}), VQSessionStart::kRunning);

    const CVQSessionEnd end = this->m_front.Drive(session);
    ASSERT_TRUE(end.ended);
    EXPECT_TRUE(end.saved);
    ASSERT_TRUE(end.outcome);
    EXPECT_EQ(end.outcome->runState, kRunCompleted);
    EXPECT_FALSE(session.Runs());
    EXPECT_TRUE(this->OthersMayDownload());
    EXPECT_EQ(this->SavedRunState(), kRunCompleted);
    EXPECT_FALSE(this->m_doc.IsModified());
    EXPECT_FALSE(session.RunEnded().ended) << "an end is taken in once";
    // Without a command line or the "AutoShutdown" option, nothing follows.
    EXPECT_THAT(this->m_front.followUps, IsEmpty());
    EXPECT_EQ(this->m_front.closes, 0);
}

TYPED_TEST(DownloadSessionTest, AStartIsRefusedWhileAnotherProgramHoldsTheLock) {
    CVQDoc other(this->m_options);
    ASSERT_TRUE(other.LockForDownload(nullptr, this->ProjectPath()));
    CVQDownloadSession session(this->m_doc, this->m_ras, this->m_options, this->m_front);
    EXPECT_EQ(session.Start({}), VQSessionStart::kLocked);
    EXPECT_EQ(this->m_front.refusals.size(), 1u);
    EXPECT_FALSE(session.Runs());
    EXPECT_EQ(this->m_server.Requests().size(), 0u);
}

// The AutoSync export is asked on the control thread; a "no" skips it and the run completes.
TYPED_TEST(DownloadSessionTest, AutoSyncIsAskedThroughTheFront) {
    this->m_doc.EditSettings([](CVQPrjSettings& s) { s.autoSynchPr = 1; });
    this->m_front.goAhead = false;
    CVQDownloadSession session(this->m_doc, this->m_ras, this->m_options, this->m_front);
    ASSERT_EQ(session.Start({}), VQSessionStart::kStarted);
    const CVQSessionEnd end = this->m_front.Drive(session);
    EXPECT_THAT(this->m_front.countdowns, ElementsAre(VQText(IDS_ENGINE_SYNC_COUNTDOWN)));
    ASSERT_TRUE(end.outcome);
    EXPECT_EQ(end.outcome->runState, kRunCompleted);
}

// The follow-up of the desktop program's command line, after the end is saved.
TYPED_TEST(DownloadSessionTest, TheCommandLinesFollowUpIsAskedTheSameWay) {
    struct Case {
        std::vector<std::string> switches;
        bool goAhead;
        std::size_t asked;
        int shutdowns;
        int closes;
    };
    const Case cases[] = {
        {{"-e"}, true, 0, 0, 1},           // exit: no countdown
        {{"-shut"}, true, 1, 1, 0},        // shut down after the countdown
        {{"-e", "-shut"}, false, 1, 0, 0}, // a cancelled countdown leaves the program running
        {{}, true, 0, 0, 0},               // -D alone: nothing follows
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"-d", this->ProjectPath()};
        args.insert(args.end(), c.switches.begin(), c.switches.end());
        TypeParam front;
        front.goAhead = c.goAhead;
        front.Watch(this->m_doc);
        CVQDownloadSession session(this->m_doc, this->m_ras, this->m_options, front);
        session.SetCommandLine(CVQCommandLine::Parse(args, this->m_dir.Path()));
        ASSERT_EQ(session.Start({.type = kDownloadNew}), VQSessionStart::kStarted);
        const CVQSessionEnd end = front.Drive(session);
        const std::string what = ::testing::PrintToString(c.switches);
        EXPECT_TRUE(end.saved) << what;
        EXPECT_EQ(front.followUps.size(), c.asked) << what;
        if (c.asked) {
            EXPECT_EQ(front.followUps[0], VQText(IDS_COUNTDOWN_SHUTDOWN)) << what;
        }
        EXPECT_EQ(front.shutdowns, c.shutdowns) << what;
        EXPECT_EQ(front.optionsSaved, c.shutdowns) << what;
        EXPECT_EQ(front.closes, c.closes) << what;
        EXPECT_TRUE(this->OthersMayDownload()) << what;
    }
}

// A stop by the user is saved as stopped and has nothing follow, whatever the command line says.
TYPED_TEST(DownloadSessionTest, AStoppedRunIsSavedAsStoppedWithoutFollowUp) {
    this->m_doc.EditSettings(
        [this](CVQPrjSettings& s) { s.startUrl = {this->m_server.Url("/slow.htm")}; });
    CVQDownloadSession session(this->m_doc, this->m_ras, this->m_options, this->m_front);
    session.SetCommandLine(
        CVQCommandLine::Parse({"-d", this->ProjectPath(), "-e", "-shut"}, this->m_dir.Path()));
    ASSERT_EQ(session.Start({}), VQSessionStart::kStarted);
    session.Stop();
    this->m_release = true;
    const CVQSessionEnd end = this->m_front.Drive(session);
    ASSERT_TRUE(end.outcome);
    EXPECT_TRUE(end.outcome->stoppedByUser);
    EXPECT_EQ(this->SavedRunState(), kRunStopped);
    EXPECT_THAT(this->m_front.followUps, IsEmpty());
    EXPECT_EQ(this->m_front.closes, 0);
    EXPECT_TRUE(this->OthersMayDownload());
}

} // namespace
