// Stored files that the web site no longer has: kept whenever the run cannot tell, moved to the
// trash past a share of the copy only with the user's yes.
#include "core/engine/outdated_files.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/test_files.h"

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace fs = std::filesystem;

namespace {

TEST(OutdatedJudgement, KeepsAsksOrDeletes) {
    using V = VQOutdatedVerdict;
    struct Case {
        const char* name;
        CVQOutdatedFacts facts;
        V verdict;
        const char* why;
    };
    const auto facts = [](std::size_t count, std::uint64_t stored, std::uint64_t answered,
                          std::uint64_t failed, bool completed = true, bool starts = true,
                          bool repaired = false) {
        return CVQOutdatedFacts{count, stored, answered, failed, completed, starts, repaired};
    };
    const Case cases[] = {
        {"one of ten", facts(1, 10, 9, 1), V::Delete, ""},
        {"one of nine", facts(1, 9, 8, 1), V::Ask, "more than a tenth of the 9 stored files"},
        {"errors most", facts(1, 100, 40, 41), V::Ask, "most answers of this download were errors"},
        {"stopped", facts(1, 100, 99, 1, false), V::Keep, "the download did not complete"},
        {"start failed", facts(1, 100, 99, 1, true, false), V::Keep,
         "a start page could not be downloaded"},
        {"repaired", facts(1, 100, 99, 1, true, true, true), V::Keep,
         "the project file had to be repaired"},
    };
    for (const Case& c : cases) {
        const CVQOutdatedJudgement j = CVQOutdatedFiles::Judge(c.facts);
        EXPECT_EQ(j.verdict, c.verdict) << c.name;
        EXPECT_NE(j.why.find(c.why), std::string::npos) << c.name << ": " << j.why;
    }
}

// A site of 10 pages and 10 pictures, copied once; the update then meets the answers a case sets.
class OutdatedUpdate : public EngineTest {
protected:
    // What the site answers in place of a file: a status for a path, 0 for the file itself.
    using Answers = std::function<int(const std::string& path)>;

    OutdatedUpdate() {
        // The answers change between runs: one handler, set before the server starts, asks what
        // they are now.
        m_server.Raw().set_pre_routing_handler(
            [this](const httplib::Request& req, httplib::Response& res) {
                Answers answers;
                {
                    std::lock_guard lock(m_answersLock);
                    answers = m_answers;
                }
                const int status = answers ? answers(req.path) : 0;
                if (status == 0)
                    return httplib::Server::HandlerResponse::Unhandled;
                res.status = status;
                return httplib::Server::HandlerResponse::Handled;
            });
        ServeSite(10);
        EXPECT_TRUE(m_server.Start());
        m_doc.EditSettings([&](CVQPrjSettings& s) {
            s.startUrl = {m_server.Url("/p0.htm")};
            s.retries = 0;
        });
        Run();
        m_before = Stored();
        EXPECT_EQ(m_before.size(), 20u);
    }

    // Paths answered with status; the rest as before.
    void Answer(std::function<bool(const std::string& path)> lost, int status = 404) {
        AnswerWith([lost, status](const std::string& path) { return lost(path) ? status : 0; });
    }
    void AnswerWith(Answers answers) {
        std::lock_guard lock(m_answersLock);
        m_answers = std::move(answers);
    }

    std::map<std::string, std::string> Stored() {
        std::map<std::string, std::string> files = Files(m_doc.SaveDirInUse());
        std::erase_if(files, [](const auto& f) { return f.first.starts_with("_VQReport"); });
        return files;
    }

    std::string Trash(const std::string& name) const { return m_dir.File("data/Trash/") + name; }

    static bool Picture(const std::string& path, int below) {
        for (int k = 0; k < below; ++k)
            if (path == "/img/" + std::to_string(k) + ".gif")
                return true;
        return false;
    }

    std::map<std::string, std::string> m_before;
    std::mutex m_answersLock;
    Answers m_answers;
};

TEST_F(OutdatedUpdate, AServerThatAnswers404ToEverythingDeletesNothing) {
    Answer([](const std::string&) { return true; });
    Run();
    EXPECT_EQ(Stored(), m_before);
    EXPECT_NE(LogText().find(" Nothing was deleted: 20 stored files that the web site no longer "
                             "has were kept, because the download did not complete."),
              std::string::npos);
    EXPECT_EQ(m_user.LastStatus(), "Ended - no file could be downloaded");
    // The nodes still stand for the stored files, so that the next update judges them again.
    EXPECT_EQ(Node("/p3.htm")->status, kStatusDownloaded);
    EXPECT_FALSE(fs::exists(Trash("files")) && !fs::is_empty(Trash("files")));
}

TEST_F(OutdatedUpdate, NothingGoesWhenTheStartPageFailsOrMostAnswersAreErrors) {
    // The start page is lost, the rest is there.
    Answer([](const std::string& path) { return path == "/p0.htm"; });
    Run();
    EXPECT_EQ(Stored(), m_before);
    EXPECT_NE(LogText().find("because a start page could not be downloaded."), std::string::npos);

    // One picture lost while the server fails most of the rest.
    AnswerWith([](const std::string& path) {
        if (path == "/p0.htm" || path.starts_with("/p1"))
            return 0;
        return path == "/img/0.gif" ? 404 : 500;
    });
    Run();
    EXPECT_EQ(Stored(), m_before);
    EXPECT_NE(LogText().find("because most answers of this download were errors."),
              std::string::npos);
}

// A project file an earlier version wrote, cut inside its later sections, opens with defaults
// there: its tree is then no guide to what the site lost, and the update deletes nothing.
TEST_F(OutdatedUpdate, ARunOnARepairedTreeDeletesNothing) {
    const std::string path = m_dir.File("site.vqp");
    ASSERT_TRUE(m_doc.Save(path));
    std::string bytes = vq::test::ReadFile(path);
    bytes.resize(bytes.size() - 8); // no seal, as before it was written
    bytes.replace(bytes.find("SEAL"), 4, std::string(4, '\0'));
    bytes.resize(bytes.size() * 9 / 10);
    vq::test::WriteFile(path, bytes);
    ASSERT_TRUE(m_doc.Load(path, false));
    ASSERT_TRUE(m_doc.ReadRepaired());

    Answer([](const std::string& path) { return Picture(path, 1); });
    Run();
    EXPECT_EQ(Stored(), m_before);
    EXPECT_NE(LogText().find("because the project file had to be repaired when it was opened."),
              std::string::npos);
}

struct ShareCase {
    const char* name;
    int lost;      // pictures 0 .. lost-1 answer 404
    int answer;    // -1 no one to ask, 0 No, 1 Yes
    bool outright; // deleted, not moved to the trash
    bool asked;
    bool gone;
};

class OutdatedShare : public OutdatedUpdate, public ::testing::WithParamInterface<ShareCase> {};

TEST_P(OutdatedShare, GoesToTheTrashPastATenthOnlyWithTheUsersYes) {
    const ShareCase& c = GetParam();
    std::vector<std::string> questions;
    if (c.answer >= 0)
        m_engine->Hooks().confirmOutdated = [&](const CVQOutdatedQuestion& q,
                                                const CVQStopSignal&) {
            questions.push_back(q.text);
            return c.answer == 1;
        };
    Answer([&c](const std::string& path) { return Picture(path, c.lost); });
    CVQStartRequest request = Unattended();
    request.deleteOutright = c.outright;
    Start(request);
    m_engine->WaitUntilEnded();

    ASSERT_EQ(questions.size(), c.asked ? 1u : 0u);
    if (c.asked) {
        EXPECT_EQ(questions[0],
                  std::to_string(c.lost) +
                      " stored files no longer exist on the web site, and they are more than a "
                      "tenth of the 20 stored files.\nDo you want to " +
                      (c.outright ? "delete them?" : "move them to the trash?"));
    }
    const std::string log = LogText();
    for (int k = 0; k < c.lost; ++k) {
        const std::string name = std::to_string(k) + ".gif";
        const std::string stored = SavePath("img/" + name);
        EXPECT_EQ(fs::exists(stored), !c.gone) << name;
        const bool trashed = c.gone && !c.outright;
        EXPECT_EQ(fs::exists(Trash("files/" + name)), trashed) << name;
        if (trashed) {
            EXPECT_NE(vq::test::ReadFile(Trash("info/" + name + ".trashinfo"))
                          .find("\nPath=" + stored + "\n"),
                      std::string::npos);
            EXPECT_NE(log.find(" Local file '" + stored +
                               "' doesn't exist on the web site anymore and was moved to the "
                               "trash.\r\n"),
                      std::string::npos);
        }
        EXPECT_EQ(Node("/img/" + name)->LocalPath().empty(), c.gone) << name;
    }
    EXPECT_EQ(log.find(" Nothing was deleted: ") == std::string::npos, c.gone);
    // What the site still has is untouched.
    EXPECT_TRUE(fs::exists(SavePath("img/9.gif")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutdatedShare,
    ::testing::Values(ShareCase{"OneOfTwentyWithoutAsking", 1, -1, false, false, true},
                      ShareCase{"ThreeWithNobodyToAsk", 3, -1, false, false, false},
                      ShareCase{"ThreeAndTheUserSaysNo", 3, 0, false, true, false},
                      ShareCase{"ThreeAndTheUserSaysYes", 3, 1, false, true, true},
                      ShareCase{"ThreeDeletedOutright", 3, 1, true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
