// velloquin-cli killed outright (SIGKILL) at chosen moments of its work, each seen from outside
// (the server's answers, a file appearing on the disk), then run again with the same command:
// the copy must end as an uninterrupted one, file for file, status for status, with nothing
// left over beside the project.
#include "core/project/doc.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/fault_http_server.h"
#include "tests/support/test_files.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <poll.h>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

constexpr std::int64_t kModified = 1600000000;
constexpr int kPages = 30;
constexpr int kBinaries = 4;

// Links with the whole address, which the conversion turns into local ones.
std::string Page(int k, const std::string& origin) {
    std::string body = "<html><head><title>Page " + std::to_string(k) + "</title></head><body>\n";
    for (int link : {2 * k + 1, 2 * k + 2, k / 2})
        if (link < kPages)
            body += "<a href=\"" + origin + "p" + std::to_string(link) + ".htm\">p</a>\n";
    if (k < kBinaries)
        body += "<img src=\"b" + std::to_string(k) + ".bin\">\n";
    return body + std::string(2000, ' ') + "</body></html>\n";
}

std::string Binary(int k) {
    return vq::test::PseudoRandomBytes(40000 + 1000 * k, 100 + k);
}

// Which moment a case waits for before the kill.
enum class VQMoment {
    kTransfers,   // the server is sending the binaries, slowly
    kFileInCopy,  // a file appears in the copy's folder
    kProjectSave, // a save of the project file has begun beside it
    kFileInOut,   // a file appears in the export's folder
    kPacking,     // the archive of the downloaded files is being written
};

struct KillPoint {
    const char* name;
    bool copyFirst; // a whole copy is made before the command that is killed
    std::vector<std::string> command;
    VQMoment moment;
};

// Files below folder by their path relative to it, with their bytes.
std::map<std::string, std::string> Files(const std::string& folder) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] =
                vq::test::ReadFile(entry.path().string());
    return files;
}

// The names whose bytes differ, or that only one side has.
std::vector<std::string> Differing(const std::map<std::string, std::string>& a,
                                   const std::map<std::string, std::string>& b) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : a)
        if (!b.contains(name) || b.at(name) != bytes)
            names.push_back(name);
    for (const auto& [name, bytes] : b)
        if (!a.contains(name))
            names.push_back(name);
    return names;
}

// Every name below folder, files and folders alike.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
        names.push_back(fs::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each node's address with its status.
std::map<std::string, int> Statuses(const std::string& project) {
    CVQProgramOptions options;
    CVQDoc doc(options);
    doc.SetUserPresent(false);
    std::map<std::string, int> statuses;
    if (!doc.Load(project))
        return statuses;
    doc.Tree().WalkPreOrder(nullptr, [&](CVQDocNode& n) {
        statuses[std::string(n.Address())] = n.status;
        return true;
    });
    return statuses;
}

// The child has ended (a zombie not yet waited for counts as ended).
bool Ended(pid_t pid) {
    const std::string stat = vq::test::ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z';
}

// Waits for a file whose name passes wanted to be made (or moved) in one of folders.
class CVQFileWatch {
public:
    CVQFileWatch(const std::vector<std::string>& folders,
                 std::function<bool(const std::string&)> wanted)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), m_wanted(std::move(wanted)) {
        for (const std::string& folder : folders)
            ::inotify_add_watch(m_fd, folder.c_str(), IN_CREATE | IN_MOVED_TO);
    }
    ~CVQFileWatch() { ::close(m_fd); }

    bool Seen(std::chrono::milliseconds wait) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0)
            return false;
        alignas(inotify_event) char buffer[8192];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && m_wanted(event->name))
                return true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
        return false;
    }

private:
    int m_fd;
    std::function<bool(const std::string&)> m_wanted;
};

struct KillPoints : CliTest, ::testing::WithParamInterface<KillPoint> {
    KillPoints() {
        EXPECT_TRUE(m_site.Start());
        for (int k = 0; k < kPages; ++k)
            m_site.Serve("/p" + std::to_string(k) + ".htm", Page(k, m_site.Url("/")), kModified);
        for (int k = 0; k < kBinaries; ++k)
            m_site.Serve("/b" + std::to_string(k) + ".bin", Binary(k), kModified,
                         "application/octet-stream");
    }

    // A project named site.vqp in folder, its copy in folder/copy.
    void NewProject(const std::string& folder) {
        fs::create_directories(Path(folder));
        const CVQCliResult made =
            Run({"new", m_site.Url("/p0.htm"), "-o", folder + "/site.vqp", "--dir",
                 folder + "/copy", "--set", "VQ_THREADS=2", "--set", "VQ_UPDLINKS=0"});
        ASSERT_EQ(made.code, 0) << made.err;
    }

    void Copy(const std::string& folder) {
        const CVQCliResult copied = Run({"download", folder + "/site.vqp"});
        ASSERT_EQ(copied.code, 0) << copied.err;
    }

    // The command with "site.vqp" and "out" taken as names in folder.
    std::vector<std::string> In(const std::string& folder, std::vector<std::string> command) {
        for (std::string& word : command)
            if (word == "site.vqp" || word.starts_with("out"))
                word = folder + "/" + word;
        return command;
    }

    void Slow(bool slow) {
        for (int k = 0; k < kBinaries; ++k)
            m_site.SetFault("/b" + std::to_string(k) + ".bin",
                            slow ? VQFault::kSlow : VQFault::kNone);
    }

    int BinariesSent() const {
        int sent = 0;
        for (int k = 0; k < kBinaries; ++k)
            sent += m_site.Bodies("/b" + std::to_string(k) + ".bin");
        return sent;
    }

    // Runs command in folder and kills it at the moment; false when it ended first.
    bool KillAt(const std::string& folder, const KillPoint& point) {
        const std::string dir = Path(folder);
        std::unique_ptr<CVQFileWatch> watch;
        const auto any = [](const std::string&) { return true; };
        const auto watchFor = [&watch](const std::string& in, auto wanted) {
            watch = std::make_unique<CVQFileWatch>(std::vector<std::string>{in}, wanted);
        };
        switch (point.moment) {
        case VQMoment::kTransfers:
            break;
        case VQMoment::kFileInCopy:
            watchFor(dir + "/copy", any);
            break;
        case VQMoment::kProjectSave:
            watchFor(dir, [](const std::string& name) { return name.starts_with(".site.vqp."); });
            break;
        case VQMoment::kFileInOut:
            fs::create_directories(dir + "/out");
            watchFor(dir + "/out", any);
            break;
        case VQMoment::kPacking:
            watchFor(dir, [](const std::string& name) { return name.starts_with("site.vqz"); });
            break;
        }
        const int sent = BinariesSent();
        auto child = Cli(In(folder, point.command));
        EXPECT_TRUE(child->Start());
        const auto end = std::chrono::steady_clock::now() + 20s;
        bool reached = false;
        while (!reached && std::chrono::steady_clock::now() < end) {
            if (watch) {
                reached = watch->Seen(5ms);
            } else {
                // Two binaries under way, a few bytes at a time.
                reached = BinariesSent() >= sent + 2;
                std::this_thread::sleep_for(5ms);
            }
            if (Ended(child->Pid()))
                break;
        }
        child->Signal(SIGKILL);
        const int code = child->Wait();
        return reached && code == 128 + SIGKILL;
    }

    // How a case ends: the files of the copy (of the archive, for an export), the tree's
    // statuses, and every name in the case's folder (the packed ones, for an encryption).
    struct VQEnd {
        std::map<std::string, std::string> files;
        std::map<std::string, int> statuses;
        std::vector<std::string> names;
    };

    // The case's command run in folder, killed first at its moment when kill says so.
    VQEnd Through(const std::string& folder, const KillPoint& point, bool kill) {
        VQEnd end;
        NewProject(folder);
        if (point.copyFirst)
            Copy(folder);
        if (kill) {
            Slow(point.moment == VQMoment::kTransfers);
            EXPECT_TRUE(KillAt(folder, point)) << point.name << ": the moment was not reached";
            Slow(false);
        }
        const CVQCliResult again = Run(In(folder, point.command));
        EXPECT_EQ(again.code, 0) << again.out << again.err;
        end.names = Names(Path(folder));
        const std::string verb = point.command[0];
        if (verb == "encrypt") {
            const CVQCliResult opened =
                Run({"decrypt", folder + "/site.vqp", "--password-file", "pw"});
            EXPECT_EQ(opened.code, 0) << opened.err;
        }
        if (verb == "export-zip") {
            const std::string unzip =
                "unzip -q -d " + Path(folder + "/unzipped") + " " + Path(folder + "/out/site.zip");
            EXPECT_EQ(std::system(unzip.c_str()), 0);
            end.files = Files(Path(folder + "/unzipped"));
            // The project's own files tell the clock's time of each run: they count by name.
            for (const char* own : {"site.log", "site.vqp"})
                if (end.files.contains(own))
                    end.files[own].clear();
        } else {
            end.files = Files(Path(folder + "/copy"));
        }
        end.statuses = Statuses(Path(folder + "/site.vqp"));
        return end;
    }

    CVQFaultHttpServer m_site;
};

TEST_P(KillPoints, TheNextRunEndsAsAnUninterruptedOne) {
    const KillPoint& point = GetParam();
    vq::test::WriteFile(Path("pw"), "kill point\n");
    m_site.SetPace(2000, 20);

    const VQEnd whole = Through("whole", point, false);
    for (int k = 0; k < kBinaries; ++k)
        ASSERT_EQ(vq::test::ReadFile(Path("whole/copy/b" + std::to_string(k) + ".bin")), Binary(k));
    ASSERT_EQ(whole.statuses.size(), static_cast<std::size_t>(kPages + kBinaries + 1));

    const VQEnd killed = Through("killed", point, true);
    EXPECT_EQ(Differing(killed.files, whole.files), std::vector<std::string>{})
        << "these files differ from an uninterrupted copy's";
    EXPECT_EQ(killed.statuses, whole.statuses);
    EXPECT_EQ(killed.names, whole.names) << "something was left over, or is missing";
}

void PrintTo(const KillPoint& point, std::ostream* out) {
    *out << point.name;
}

const KillPoint kKillPoints[] = {
    {"transfers", false, {"download", "site.vqp"}, VQMoment::kTransfers},
    {"conversion", true, {"convert", "site.vqp", "--all"}, VQMoment::kFileInCopy},
    {"save", false, {"download", "site.vqp"}, VQMoment::kProjectSave},
    {"export_zip", true, {"export-zip", "site.vqp", "out/site.zip"}, VQMoment::kFileInOut},
    {"encrypt", true, {"encrypt", "site.vqp", "--password-file", "pw"}, VQMoment::kPacking},
};

INSTANTIATE_TEST_SUITE_P(Moments, KillPoints, ::testing::ValuesIn(kKillPoints),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
