/*
 * Tests how changes reach a front end. CVQChangeSet collects tree notices, worker rows, progress,
 * status and log lines, and Take hands them over merged. CVQDoc sends its observer notices that
 * carry node ids and values, never pointers. CVQPrompt lets a worker wait for an answer that a
 * stop can cut short, and CVQStopSignal ends sleeps and waits on a predicate.
 */
#include "core/project/change_set.h"
#include "core/project/doc.h"
#include "core/project/prompt.h"
#include "tests/support/temp_dir.h"

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace {

// Builds a notice with only the fields these tests read; status goes into the values.
CVQTreeNotice Notice(VQTreeChange change, std::uint32_t generation, std::uint32_t id,
                     std::uint32_t parentId = 0, int status = 0) {
    CVQTreeNotice n;
    n.change = change;
    n.generation = generation;
    n.id = id;
    n.parentId = parentId;
    n.values.status = status;
    return n;
}

TEST(ChangeSet, MergesWhatChangedSinceTheLastLook) {
    CVQChangeSet set;
    // Node 10 is added, then changed twice; node 11 is added under 10 and removed in the same
    // batch.
    set.Tree(Notice(VQTreeChange::Added, 3, 10, 1, kStatusToAnalyze));
    set.Tree(Notice(VQTreeChange::Changed, 3, 10, 1, kStatusDownloading));
    set.Tree(Notice(VQTreeChange::Changed, 3, 10, 1, kStatusDownloaded));
    set.Tree(Notice(VQTreeChange::Added, 3, 11, 10));
    set.Tree(Notice(VQTreeChange::Removed, 3, 11, 10));
    set.Row(2, CVQWorkerRow{VQRowState::kDownloading, "http://s.com/a", 0, -1});
    set.Progress(2, 40);
    set.Progress(4, 70); // a row the view already shows
    set.Status("Downloading...");
    set.Status("Stopping...");
    set.LogLine("one");
    set.LogLine("two");

    // After the merge node 10 has one entry with its last status, and 11 appears only as removed;
    // parent 1 grew when 10 came, and 10 both grew and shrank as 11 came and went.
    CVQChanges c = set.Take();
    EXPECT_EQ(c.generation, 3u);
    EXPECT_FALSE(c.reloaded);
    ASSERT_EQ(c.changed.size(), 1u) << "one entry per node; a removed node has none";
    EXPECT_EQ(c.changed.at(10).status, kStatusDownloaded) << "the latest values";
    EXPECT_EQ(c.grown, (std::set<std::uint32_t>{1, 10}));
    EXPECT_EQ(c.shrunk, (std::set<std::uint32_t>{10}));
    EXPECT_EQ(c.removed, (std::vector<std::uint32_t>{11}));
    EXPECT_EQ(c.rows.at(2).percent, 40);
    // Progress for row 2 is folded into the row that Take also hands over, so only row 4, which
    // has no new row, stays in percents.
    EXPECT_EQ(c.percents, (std::map<int, int>{{4, 70}}));
    // Only the latest status survives, while log lines keep every entry in order.
    EXPECT_EQ(c.status, "Stopping...");
    EXPECT_EQ(c.logLines, (std::vector<std::string>{"one", "two"}));
    EXPECT_TRUE(set.Take().Empty()) << "taken means gone";
}

TEST(ChangeSet, AReloadDropsWhatCameBeforeAndLateNoticesOfTheOldTree) {
    CVQChangeSet set;
    // This notice, sent before the reload, is dropped by it.
    set.Tree(Notice(VQTreeChange::Changed, 3, 10));
    CVQTreeNotice reload;
    reload.change = VQTreeChange::Reloaded;
    reload.generation = 4;
    set.Tree(reload);
    // A late notice of generation 3 after the reload to 4 is ignored, leaving only node 2 of
    // generation 4.
    set.Tree(Notice(VQTreeChange::Changed, 3, 12)); // sent just before the reload
    set.Tree(Notice(VQTreeChange::Added, 4, 2, 1));
    const CVQChanges c = set.Take();
    EXPECT_TRUE(c.reloaded);
    EXPECT_EQ(c.generation, 4u);
    ASSERT_EQ(c.changed.size(), 1u);
    EXPECT_TRUE(c.changed.count(2));
}

TEST(ChangeSet, KeepsTheLogPanelsShareOfLines) {
    CVQChangeSet set;
    const std::string line(1000, 'x');
    for (int i = 0; i < 100; ++i)
        set.LogLine(std::to_string(i) + line);
    const CVQChanges c = set.Take();
    // At most kLogLimit divided by the line length lines remain; the lines dropped are the oldest.
    EXPECT_LE(c.logLines.size(), CVQChangeSet::kLogLimit / line.size());
    EXPECT_EQ(c.logLines.back(), "99" + line) << "the latest lines stay";
}

// What the project sends: ids and values, never a pointer; a new tree is a new generation.
class NoticeRecorder : public CVQDocObserver {
public:
    void ShowMessage(const std::string&, VQIcon) override {}
    // Questions take the preselected answer, and messages are ignored.
    VQAnswer Ask(const std::string&, bool, VQAnswer preselected) override { return preselected; }
    void TreeChanged(const CVQTreeNotice& notice) override {
        // The lock guards the list in case notices are sent from more than one thread.
        std::lock_guard lock(m_lock);
        notices.push_back(notice);
    }
    std::vector<CVQTreeNotice> notices;

private:
    std::mutex m_lock;
};

TEST(DocNotices, CarryIdsAndValues) {
    CVQProgramOptions options;
    CVQDoc doc(options);
    NoticeRecorder recorder;
    doc.SetObserver(&recorder);
    doc.NewProject();
    // A new project sends exactly one notice, a reload whose generation matches the new tree's.
    ASSERT_EQ(recorder.notices.size(), 1u);
    const CVQTreeNotice reload = recorder.notices[0];
    EXPECT_EQ(reload.change, VQTreeChange::Reloaded);
    EXPECT_EQ(reload.id, 0u) << "a reload names no node";
    EXPECT_EQ(reload.generation, doc.Tree().Generation());

    CVQDocTree& tree = doc.Tree();
    CVQDocNode* page = tree.AddNode(tree.Root(), CVQNodeInit{.address = "http://s.com/a.htm"});
    CVQDocNode* file = tree.AddNode(page, CVQNodeInit{.kind = kNodeFile, .group = 2});
    file->status = kStatusError;
    file->reason = 404;
    file->size = 1234;
    // TreeNotice reads the node's current fields into the notice, together with its id and its
    // parent's id.
    doc.TreeNotice(file, VQTreeChange::Changed);
    const CVQTreeNotice changed = recorder.notices.back();
    EXPECT_EQ(changed.id, file->id.load());
    EXPECT_EQ(changed.parentId, page->id.load());
    EXPECT_EQ(changed.values.status, kStatusError);
    EXPECT_EQ(changed.values.reason, 404);
    EXPECT_EQ(changed.values.size, 1234u);
    EXPECT_EQ(changed.values.group, 2);

    const std::uint32_t pageId = page->id;
    // The last notice is the removal of the branch's top node, naming the root as its parent.
    ASSERT_TRUE(doc.DeleteBranch(page, false));
    const CVQTreeNotice removed = recorder.notices.back();
    EXPECT_EQ(removed.change, VQTreeChange::Removed);
    EXPECT_EQ(removed.id, pageId);
    EXPECT_EQ(removed.parentId, tree.Root()->id.load());

    const std::size_t before = recorder.notices.size();
    // With nodes held, a removed node stays in memory for a worker that still points to it, and a
    // later notice for that node is not sent.
    tree.HoldNodes();
    CVQDocNode* kept = tree.AddNode(tree.Root(), CVQNodeInit{});
    ASSERT_TRUE(doc.DeleteBranch(kept, false));
    doc.TreeNotice(kept, VQTreeChange::Changed); // a worker still holds the removed node
    EXPECT_EQ(recorder.notices.size(), before + 1) << "only the removal";
    tree.ReleaseNodes();
}

// The root stands for the project: a title given in the settings renames it, and the view hears.
TEST(DocNotices, TheRootFollowsTheProjectTitle) {
    CVQProgramOptions options;
    CVQDoc doc(options);
    NoticeRecorder recorder;
    doc.SetObserver(&recorder);
    doc.NewProject();
    const CVQDocNode* root = doc.Tree().Root();
    for (const auto& [title, shown] :
         {std::pair{"Lantern Valley", "Lantern Valley"}, std::pair{"", "New Project"}}) {
        // Each title edit renames the root, an empty title falling back to New Project, and sends
        // a Changed notice for the root.
        doc.EditSettings([t = title](CVQPrjSettings& s) { s.title = t; });
        EXPECT_EQ(std::string(root->Title()), shown);
        EXPECT_EQ(recorder.notices.back().change, VQTreeChange::Changed);
        EXPECT_EQ(recorder.notices.back().id, root->id.load());
    }
    const std::size_t before = recorder.notices.size();
    // This edit leaves the title as it was, so no notice goes out.
    doc.EditSettings([](CVQPrjSettings& s) { s.report = 1; });
    EXPECT_EQ(recorder.notices.size(), before) << "no notice when the title stays";
}

TEST(Prompt, TheAnswerOrTheStopEndsTheWait) {
    {
        CVQStopSignal stop;
        auto prompt = std::make_shared<CVQPrompt>();
        // The answer comes from another thread, as a window would give it, and Wait returns that
        // answer.
        std::thread window([prompt] { prompt->Answer(true); });
        EXPECT_TRUE(prompt->Wait(stop));
        window.join();
    }
    {
        CVQStopSignal stop;
        auto prompt = std::make_shared<CVQPrompt>();
        std::thread window([prompt] { prompt->Answer(false); });
        EXPECT_FALSE(prompt->Wait(stop)) << "Cancel";
        window.join();
    }
    {
        // Nobody answers; the stop ends the wait and withdraws the question.
        CVQStopSignal stop;
        auto prompt = std::make_shared<CVQPrompt>();
        // Only the stop is set: Wait returns false and marks the prompt withdrawn, so a later
        // answer cannot change it.
        std::thread closing([&stop] { stop.Set(); });
        EXPECT_FALSE(prompt->Wait(stop));
        closing.join();
        EXPECT_TRUE(prompt->Withdrawn());
        prompt->Answer(true); // the window's late answer changes nothing
        EXPECT_TRUE(prompt->Withdrawn());
    }
    {
        CVQStopSignal stop;
        stop.Set(); // requested before the question
        // A stop set before the wait ends it with false.
        EXPECT_FALSE(std::make_shared<CVQPrompt>()->Wait(stop));
    }
}

TEST(StopSignal, EndsSleepsAndWaits) {
    CVQStopSignal stop;
    std::thread stopper([&stop] { stop.Set(); });
    // Sleep returns false when the stop ends it, long before the hour; WaitFor likewise returns
    // false while the stop is still set.
    EXPECT_FALSE(stop.Sleep(std::chrono::hours(1)));
    stopper.join();
    EXPECT_FALSE(stop.WaitFor(std::chrono::hours(1), [] { return false; }));

    // Clear resets the stop, so later waits are not ended by it.
    stop.Clear();
    std::atomic<bool> ready{false};
    // What a wait waits for is changed, then the waits are woken to look at it again.
    std::thread readier([&] {
        ready = true;
        // Wake rouses the waiters without stopping them, so WaitFor checks its predicate again and
        // returns true.
        stop.Wake();
    });
    EXPECT_TRUE(stop.WaitFor(std::chrono::hours(1), [&ready] { return ready.load(); }));
    readier.join();
}

} // namespace
