// An update killed outright (SIGKILL) while changed files arrive slowly: every stored file is
// its old version or its new one whole, and the next run ends with the server's files and no
// spare file of the killed one.
#include "tests/cli/cli_fixture.h"
#include "tests/support/fault_http_server.h"
#include "tests/support/test_files.h"

#include <csignal>
#include <filesystem>
#include <map>
#include <thread>

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

constexpr std::int64_t kOld = 1600000000;
constexpr std::int64_t kNew = 1700000000;
constexpr int kFiles = 6;

std::string FileName(int k) {
    return "f" + std::to_string(k) + ".bin";
}

std::string Body(int k, char version) {
    return FileName(k) + std::string(20000 + 100 * k, version);
}

struct KilledUpdate : CliTest {
    KilledUpdate() {
        std::string index = "<html><body>\n";
        for (int k = 0; k < kFiles; ++k)
            index += "<a href=\"" + FileName(k) + "\">" + FileName(k) + "</a>\n";
        m_site.Serve("/index.htm", index + "</body></html>\n", kOld);
        Version('o', kOld);
        EXPECT_TRUE(m_site.Start());
    }

    void Version(char version, std::int64_t time) {
        for (int k = 0; k < kFiles; ++k)
            m_site.Serve("/" + FileName(k), Body(k, version), time, "application/octet-stream");
    }

    // The stored files of the site by name, wherever the copy put them, and the program's
    // spare files apart.
    std::map<std::string, std::string> Stored(std::vector<std::string>* spares = nullptr) const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(Path("copy"))) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with(".vq:") && spares)
                spares->push_back(name);
            if (entry.is_regular_file() && name.ends_with(".bin"))
                files[name] = vq::test::ReadFile(entry.path().string());
        }
        return files;
    }

    int BodiesSent() const {
        int sent = 0;
        for (int k = 0; k < kFiles; ++k)
            sent += m_site.Bodies("/" + FileName(k));
        return sent;
    }

    CVQFaultHttpServer m_site;
};

TEST_F(KilledUpdate, LeavesOnlyWholeFiles) {
    const CVQCliResult first = Run({"mirror", m_site.Url("/index.htm"), "-o", "copy", "--set",
                                    "VQ_THREADS=2", "--set", "VQ_UPDLINKS=0"});
    ASSERT_EQ(first.code, 0) << first.err;
    ASSERT_EQ(Stored().size(), static_cast<std::size_t>(kFiles));

    Version('n', kNew);
    for (int k = 0; k < kFiles; ++k)
        m_site.SetFault("/" + FileName(k), VQFault::kSlow);
    m_site.SetPace(1000, 20); // a file in about half a second
    const int before = BodiesSent();
    auto killed = Cli({"download", "copy/127.0.0.1.vqp"});
    ASSERT_TRUE(killed->Start());
    // Killed in the middle of the second changed file.
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (BodiesSent() < before + 2 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(5ms);
    ASSERT_GE(BodiesSent(), before + 2);
    std::this_thread::sleep_for(150ms);
    killed->Signal(SIGKILL);
    EXPECT_EQ(killed->Wait(), 128 + SIGKILL);

    const auto afterKill = Stored();
    ASSERT_EQ(afterKill.size(), static_cast<std::size_t>(kFiles));
    for (int k = 0; k < kFiles; ++k) {
        const std::string& bytes = afterKill.at(FileName(k));
        EXPECT_TRUE(bytes == Body(k, 'o') || bytes == Body(k, 'n'))
            << FileName(k) << " holds " << bytes.size() << " bytes";
    }

    for (int k = 0; k < kFiles; ++k)
        m_site.SetFault("/" + FileName(k), VQFault::kNone);
    const CVQCliResult rest = Run({"download", "copy/127.0.0.1.vqp"});
    EXPECT_EQ(rest.code, 0) << rest.err;
    std::vector<std::string> spares;
    const auto last = Stored(&spares);
    for (int k = 0; k < kFiles; ++k)
        EXPECT_EQ(last.at(FileName(k)), Body(k, 'n')) << FileName(k);
    EXPECT_TRUE(spares.empty()) << spares.front();
}

} // namespace
