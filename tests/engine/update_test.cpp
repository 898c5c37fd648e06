// Updating a copy: a generated site copied, converted as the settings say, and copied again,
// also after a stop; the update must ask the server only for the site's own addresses and keep
// every file of the copy.
#include "core/engine/conversion.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/test_site.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

struct UpdateCase {
    int updLinks;
    int convertWhenDownloading;
};

class UpdateTest : public EngineTest, public ::testing::WithParamInterface<UpdateCase> {
protected:
    void SetUp() override {
        m_site.ServeOn(m_server);
        ASSERT_TRUE(m_server.Start());
        m_doc.EditSettings([this](CVQPrjSettings& s) {
            s.startUrl = {m_server.Url("/")};
            s.updLinks = GetParam().updLinks;
            s.convertWhenDwnld = GetParam().convertWhenDownloading;
        });
        m_conversion.Install(*m_engine);
    }

    // The project as the next run of a front end finds it: saved, then opened again.
    void SaveAndReopen() {
        ASSERT_TRUE(m_doc.Save());
        ASSERT_TRUE(m_doc.Load(m_doc.PathName()));
    }

    std::map<std::string, std::string> Copy() const { return Files(m_doc.SaveDirInUse()); }

    void ExpectOnlyTheSitesAddresses() {
        for (const std::string& miss : m_site.Misses(m_server))
            ADD_FAILURE() << "requested " << miss;
        EXPECT_EQ(LogText().find("deleted"), std::string::npos) << LogText();
    }

    CVQTestSite m_site;
    CVQConversion m_conversion{m_doc};
};

TEST_P(UpdateTest, ASecondCopyKeepsTheFirst) {
    Run();
    ASSERT_EQ(m_doc.Settings()->runState, kRunCompleted);
    SaveAndReopen();
    const auto first = Copy();
    ASSERT_EQ(first.size(), m_site.FileCount());
    Run();
    ExpectOnlyTheSitesAddresses();
    EXPECT_EQ(Copy(), first);
}

// A stopped update continued: the pages read again are the stored (converted) ones.
TEST_P(UpdateTest, AStoppedUpdateContinues) {
    Run();
    SaveAndReopen();
    const auto first = Copy();
    m_doc.EditSettings([](CVQPrjSettings& s) { s.threads = 1; });
    std::atomic<int> seen{0};
    m_user.onRow = [&](int, const CVQWorkerRow& row) {
        if (row.state == VQRowState::kUnchanged && ++seen == 6)
            m_engine->Stop();
    };
    Run();
    m_user.onRow = nullptr;
    ASSERT_EQ(m_doc.Settings()->runState, kRunStopped);
    SaveAndReopen();
    Run(kDownloadContinue);
    EXPECT_EQ(m_doc.Settings()->runState, kRunCompleted);
    ExpectOnlyTheSitesAddresses();
    EXPECT_EQ(Copy(), first);
}

INSTANTIATE_TEST_SUITE_P(Settings, UpdateTest,
                         ::testing::Values(UpdateCase{0, 0}, UpdateCase{1, 0}, UpdateCase{1, 1},
                                           UpdateCase{2, 0}, UpdateCase{2, 1}),
                         [](const ::testing::TestParamInfo<UpdateCase>& info) {
                             return "Links" + std::to_string(info.param.updLinks) +
                                    (info.param.convertWhenDownloading ? "WhileDownloading"
                                                                       : "AfterDownload");
                         });

} // namespace
