/*
 * Runs CVQInet downloads against local HTTP, HTTPS and FTP test servers, then checks the result
 * flags, the stored files, the log text and the requests each server recorded. InetTest's SetUp
 * sends the project log to a file in the fixture directory, installs a RowRecorder as the
 * document's observer, starts the HTTP server and opens the fixture's session. Each test registers
 * handlers and calls Fetch, which wraps Download and copies its result into an Outcome. Accessors
 * such as Size, Disposition, ErrorCode, SkipReason and HttpStatus are read right after a call,
 * because they describe only the most recent transfer. InetFtpTest adds an FTP server over a
 * temporary tree, and a last test checks the wording of network error codes.
 */
#include "core/net/client.h"
#include "core/net/response_check.h"
#include "core/project/doc.h"
#include "core/project/error_text.h"
#include "core/project/link_rules.h"
#include "tests/support/ftp_test_server.h"
#include "tests/support/http_test_server.h"
#include "tests/support/project_fixture.h"
#include "tests/support/test_certificate.h"
#include "tests/support/test_files.h"
#include "tests/support/test_gate.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <curl/curl.h>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>

namespace {

using namespace std::chrono_literals;
using vq::test::ReadFile;
using vq::test::WriteFile;

// The HTTP date a handler sends as Last-Modified, and the seconds the tests expect as a stored
// file's modification time after it. The two are compared with each other, so changing one means
// changing the other.
constexpr const char* kLastModifiedText = "Sun, 06 Nov 1994 08:49:37 GMT";
constexpr std::int64_t kLastModified = 784111777;

// The byte at position i of the generated bodies.
char PatternByte(std::size_t i) {
    // Cycles through the 26 lowercase letters, so each byte depends only on its offset; for
    // example, position 27 gives 'b'. A cut or resumed body can then be checked against Pattern
    // over exactly the range it should hold.
    return static_cast<char>('a' + i % 26);
}

// Builds the half-open range [from, to) of the pattern, so Pattern(4000, 10000) equals what a
// handler writes from offset 4000 on. It is empty when from is not below to.
std::string Pattern(std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i)
        out += PatternByte(i);
    return out;
}

// Sets both the access time and the modification time to whole seconds, relative to the working
// directory. The ASSERT only returns from this helper, so the calling test goes on after a
// failure.
void SetModificationTime(const std::string& path, std::int64_t seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Returns the whole seconds of the modification time, or -1 when stat fails, so a missing file
// never equals kLastModified.
std::int64_t ModificationTime(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mtim.tv_sec : -1;
}

// Observer that answers every question with its preselected answer and drops messages, so no
// transfer waits on a user. Progress can arrive on the thread running Download while another
// thread waits in WaitReceived, so rows, percentages and the byte count all sit under m_lock.
class RowRecorder : public CVQDocObserver {
public:
    void ShowMessage(const std::string&, VQIcon) override {}
    VQAnswer Ask(const std::string&, bool, VQAnswer preselected) override { return preselected; }
    // Keeps a copy of each row in arrival order; tests read back() for the state of the last
    // transfer.
    void WorkerRow(int, const CVQWorkerRow& row) override {
        std::lock_guard lock(m_lock);
        m_rows.push_back(row);
    }
    // Percent is recorded as given: when no size is announced it arrives as -1. Bytes add up
    // across calls until ClearReceived. The notify happens after the lock is released, so a woken
    // waiter can take the lock at once.
    void Progress(int, int percent, std::size_t bytes) override {
        {
            std::lock_guard lock(m_lock);
            m_percents.push_back(percent);
            m_received += bytes;
        }
        m_wake.notify_all();
    }
    // Returns copies so callers can iterate without holding the lock while transfers keep
    // reporting.
    std::vector<CVQWorkerRow> Rows() {
        std::lock_guard lock(m_lock);
        return m_rows;
    }
    std::vector<int> Percents() {
        std::lock_guard lock(m_lock);
        return m_percents;
    }
    // Waits until the transfers told of bytes received in all.
    void WaitReceived(std::size_t bytes) {
        std::unique_lock lock(m_lock);
        // The predicate form returns at once if the total was reached before the wait began, and
        // it ignores spurious wakeups.
        m_wake.wait(lock, [this, bytes] { return m_received >= bytes; });
    }
    // Call this before each transfer whose bytes are awaited; otherwise bytes from earlier fetches
    // satisfy the wait immediately.
    void ClearReceived() {
        std::lock_guard lock(m_lock);
        m_received = 0;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::vector<CVQWorkerRow> m_rows;
    std::vector<int> m_percents;
    std::size_t m_received = 0;
};

// Link rules that answer every found link with one fixed verdict and never convert. Built with
// false, they make the client refuse a redirect target.
class FixedRules : public CVQLinkRules {
public:
    explicit FixedRules(bool accept) : m_accept(accept) {}
    bool AcceptFoundLink(CVQDoc&, CVQDocNode&) override { return m_accept; }
    bool WouldBeConverted(const CVQDoc&, const CVQDocNode&) override { return false; }

private:
    bool m_accept;
};

// A flat copy of one download's result. After Fetch, resume holds the result's incomplete flag,
// not the request's resume flag.
struct Outcome {
    bool ok = false;
    bool canRetry = false;
    bool interrupted = false;
    bool resume = false;
    int group = -1;
    int contentClass = -1;
    std::string address;
    std::string localPath;
};

class InetTest : public CVQProjectTest {
protected:
    // The log path is set before anything can log, and the observer is set before the session
    // opens. A failed ASSERT here aborts the test before its body runs.
    void SetUp() override {
        doc.Log().SetPath(dir.File("project.log"));
        doc.SetObserver(&rows);
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(inet.OpenSession(doc, false));
    }

    // Fields are first filled from the arguments and then overwritten from the result. Address and
    // localPath therefore show a redirect's final address or a renamed file, not what was asked
    // for.
    Outcome Fetch(const std::string& address, const std::string& localPath, bool resume = false,
                  std::uint64_t knownSize = 0, CVQDocNode* node = nullptr) {
        Outcome out;
        out.address = address;
        out.localPath = localPath;
        out.resume = resume;
        const CVQDownloadResult result = inet.Download({.address = address,
                                                        .localPath = localPath,
                                                        .knownSize = knownSize,
                                                        .node = node,
                                                        .resume = resume},
                                                       doc);
        out.ok = result.ok;
        out.address = result.address;
        out.localPath = result.localPath;
        out.canRetry = result.canRetry;
        out.interrupted = result.interrupted;
        // True when the transfer stopped early and the partial file was kept for a later resume.
        out.resume = result.incomplete;
        out.group = result.group;
        out.contentClass = result.contentClass;
        return out;
    }

    // Maps a file name to its path under the project's save location.
    std::string Local(const std::string& name) const { return Save(name); }
    // Rereads the whole log file on each call, so a search also finds lines written by earlier
    // fetches in the same test.
    std::string Log() const { return ReadFile(dir.File("project.log")); }

    RowRecorder rows;
    CVQTestHttpServer server;
    // Members are destroyed in reverse order, so the client goes before the server it talks to.
    CVQInet inet;
};

// Neither answer has a Content-Length. The first sends three 1000-byte chunks and then the chunked
// terminator. The second stops after 2000 bytes without one, and that missing terminator alone
// must make it count as incomplete.
TEST_F(InetTest, AnAnswerWithoutLengthIsCompleteOnlyWhenItEndsProperly) {
    server.Get("/chunked.bin", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider(
            "application/octet-stream", [](std::size_t offset, httplib::DataSink& sink) {
                // Offset counts the bytes already written, so this branch runs on the fourth call,
                // after 3000 bytes.
                if (offset >= 3000) {
                    sink.done();
                    return true;
                }
                const std::string data = Pattern(offset, offset + 1000);
                return sink.write(data.data(), data.size());
            });
    });
    server.Get("/broken.bin", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider(
            "application/octet-stream", [](std::size_t offset, httplib::DataSink& sink) {
                if (offset >= 2000)
                    return false; // the connection breaks
                const std::string data = Pattern(offset, offset + 1000);
                return sink.write(data.data(), data.size());
            });
    });
    const Outcome whole = Fetch(server.Url("/chunked.bin"), Local("chunked.bin"));
    EXPECT_TRUE(whole.ok);
    // With no announced length, Size reports the bytes actually received.
    EXPECT_EQ(inet.Size(), 3000u);
    EXPECT_EQ(ReadFile(whole.localPath), Pattern(0, 3000));
    for (const int percent : rows.Percents())
        EXPECT_EQ(percent, -1); // no size, no percentage
    // The last row's size stays 0 because the server never announced one.
    EXPECT_EQ(rows.Rows().back().size, 0u);

    // The broken answer must fail as retryable and incomplete, keep its 2000 bytes and log the
    // warning about a possibly incomplete download.
    const Outcome broken = Fetch(server.Url("/broken.bin"), Local("broken.bin"));
    EXPECT_FALSE(broken.ok);
    EXPECT_TRUE(broken.canRetry);
    EXPECT_TRUE(broken.resume);
    EXPECT_EQ(ReadFile(broken.localPath), Pattern(0, 2000)); // kept for the next attempt
    EXPECT_NE(Log().find(" Warning: the file '" + server.Url("/broken.bin") +
                         "' may be downloaded incompletely.\r\n"),
              std::string::npos);
}

// Update methods: 0 compares against the stored file, 1 always transfers, and 2 never asks the
// server unless no file exists. Under method 0, stored times within one second of Last-Modified
// count as unchanged, while two seconds later transfers. A known size of 11 differs from the
// 10-byte answer and forces a transfer; a known size of 10 does not.
TEST_F(InetTest, UpdateMethodsAndModificationTimes) {
    server.Content("/lm.bin", "0123456789", "application/octet-stream", kLastModifiedText);
    struct Case {
        const char* name;
        int method;
        int localOffset; // seconds between the stored file and Last-Modified; none: no file
        std::uint64_t knownSize;
        bool transferred;
        std::size_t requests;
    } const cases[] = {
        {"when changed, same time", 0, 0, 0, false, 1},
        {"when changed, 1 s later", 0, 1, 0, false, 1},
        {"when changed, 1 s earlier", 0, -1, 0, false, 1},
        {"when changed, 2 s later", 0, 2, 0, true, 1},
        {"when changed, tree knows another size", 0, 0, 11, true, 1},
        {"when changed, tree knows the size", 0, 0, 10, false, 1},
        {"always", 1, 0, 0, true, 1},
        {"never", 2, 0, 0, false, 0},
        {"never, no file yet", 2, INT32_MIN, 0, true, 1},
    };
    // Each case deletes and rewrites the local file, so no case sees another's result.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.EditSettings([&](CVQPrjSettings& s) { s.uMethod = c.method; });
        const std::string path = Local("lm.bin");
        std::filesystem::remove(path);
        // INT32_MIN marks the case with no stored file.
        if (c.localOffset != INT32_MIN) {
            WriteFile(path, "XXXXXXXXXX");
            SetModificationTime(path, kLastModified + c.localOffset);
        }
        // Cleared so CountRequests counts only this case.
        server.ClearRequests();
        const Outcome out = Fetch(server.Url("/lm.bin"), path, false, c.knownSize);
        EXPECT_TRUE(out.ok);
        EXPECT_EQ(server.CountRequests("/lm.bin"), c.requests);
        EXPECT_EQ(ReadFile(path), c.transferred ? "0123456789" : "XXXXXXXXXX");
        // Keeping the stored file reports kDispDone; writing the answer reports kDispTransferred.
        EXPECT_EQ(inet.Disposition(), c.transferred ? kDispTransferred : kDispDone);
        // Size is 10 in every case, including the one that sends no request; there the stored file
        // also holds 10 bytes.
        EXPECT_EQ(inet.Size(), 10u);
        if (c.transferred) {
            // A transferred file takes its modification time from the answer's Last-Modified.
            EXPECT_EQ(ModificationTime(path), kLastModified);
        }
        // The kUnchanged row is checked only where the server was asked and the file was kept; the
        // never case sends no request and is skipped.
        if (c.requests == 1 && !c.transferred) {
            EXPECT_EQ(rows.Rows().back().state, VQRowState::kUnchanged);
        }
    }
}

// Redirect chains: /ten0 reaches /ten10 in ten hops and succeeds. /eleven0 would need eleven hops
// and must stop at /eleven10.
TEST_F(InetTest, RedirectsAreFollowedToTheTenthStep) {
    // /s<n> answers with a redirect to /s<n+1> until n reaches its last step.
    const auto chain = [this](const std::string& prefix, int steps) {
        // The capture after the prefix is the step number, read back through matches[1].
        server.Get(prefix + R"((\d+))",
                   [prefix, steps](const httplib::Request& req, httplib::Response& res) {
                       const int n = std::stoi(req.matches[1]);
                       if (n < steps)
                           res.set_redirect(prefix + std::to_string(n + 1), 301);
                       else
                           res.set_content("final", "text/plain");
                   });
    };
    chain("/ten", 10);
    chain("/eleven", 11);

    const Outcome ten = Fetch(server.Url("/ten0"), Local("ten.txt"));
    EXPECT_TRUE(ten.ok);
    // The result reports the final address of the chain.
    EXPECT_EQ(ten.address, server.Url("/ten10"));
    EXPECT_EQ(ReadFile(ten.localPath), "final"); // under the local path of the first address

    const Outcome eleven = Fetch(server.Url("/eleven0"), Local("eleven.txt"));
    EXPECT_FALSE(eleven.ok);
    EXPECT_FALSE(eleven.canRetry);
    // The refused eleventh hop leaves 301 as the error code, is not retryable, is logged with the
    // address where the chain stopped, and creates no file.
    EXPECT_EQ(inet.ErrorCode(), 301);
    EXPECT_NE(Log().find(" Error (HTTP code 301) - '" + server.Url("/eleven10") + "'\r\n"),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(eleven.localPath));
}

// Temporary redirects follow the redirect program option. Each case builds its own document from a
// copy of the options, copies the fixture's settings and log path, and opens a new client on it.
TEST_F(InetTest, TemporaryRedirectsFollowTheOption) {
    server.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/target.txt", 302);
    });
    server.Content("/target.txt", "target", "text/plain");
    for (const bool redirect : {true, false}) {
        SCOPED_TRACE(redirect);
        CVQProgramOptions changed = options;
        changed.redirect = redirect;
        CVQDoc project(changed);
        project.SetSettings(*doc.Settings());
        project.Log().SetPath(dir.File("project.log"));
        CVQInet client;
        ASSERT_TRUE(client.OpenSession(project, false));
        const std::string path = Local(redirect ? "on.txt" : "off.txt");
        const CVQDownloadResult result = client.Download(
            {.address = server.Url("/moved"), .localPath = path, .reportRetryable = false},
            project);
        EXPECT_EQ(result.ok, redirect);
        EXPECT_FALSE(result.canRetry);
        // With following switched off, the path is expected to read as empty.
        EXPECT_EQ(ReadFile(path), redirect ? "target" : "");
        // A redirect that is not followed cannot be retried, so it is logged even though the
        // caller asked only for failures that cannot go away.
        EXPECT_EQ(Log().find(" Error (HTTP code 302) - '" + server.Url("/moved") + "'") !=
                      std::string::npos,
                  !redirect);
    }
}

// Three refused redirect targets: a file address in lower case, one in upper case, and an ordinary
// address on the same server that the link rules reject. Each must fail with error code -3, not be
// retryable, log the target address and write no file.
TEST_F(InetTest, RedirectTargetsThatAreRefused) {
    const std::string secret = dir.File("secret.txt");
    WriteFile(secret, "the user's own file");
    server.Get("/to-file", [secret](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("file://" + secret, 302);
    });
    server.Get("/to-FILE", [secret](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("FILE://" + secret, 301);
    });
    server.Get("/to-elsewhere", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/elsewhere.txt", 301);
    });
    server.Content("/elsewhere.txt", "elsewhere", "text/plain");
    FixedRules refuse(false);
    struct Case {
        const char* path;
        std::string target;
        CVQLinkRules* rules;
    } const cases[] = {
        {"/to-file", "file://" + secret, nullptr},
        {"/to-FILE", "FILE://" + secret, nullptr},
        {"/to-elsewhere", server.Url("/elsewhere.txt"), &refuse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The file cases run with no link rules, so their refusal does not depend on any rules.
        doc.SetLinkRules(c.rules);
        const Outcome out = Fetch(server.Url(c.path), Local("refused.txt"));
        EXPECT_FALSE(out.ok);
        EXPECT_FALSE(out.canRetry);
        EXPECT_EQ(inet.ErrorCode(), -3);
        EXPECT_NE(Log().find(" Error ('Url wasn't downloaded') - '" + c.target + "'\r\n"),
                  std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(out.localPath));
    }
    // Cleared before refuse goes out of scope, so the document holds no pointer to it afterwards.
    doc.SetLinkRules(nullptr);
    // No case ever requested the refused target, so the refusal happens before any request is
    // made.
    EXPECT_EQ(server.CountRequests("/elsewhere.txt"), 0u);
}

// A redirect to an address another tree node already holds succeeds with that address, but neither
// requests it nor writes a file.
TEST_F(InetTest, ARedirectToAnAddressAnotherNodeHoldsTransfersNothing) {
    server.Get("/old.htm", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/new.htm", 301);
    });
    server.Content("/new.htm", "<html>new</html>", "text/html");
    // A root with one page that carries the redirect's target address.
    CVQDocNode* root = doc.Tree().CreateRoot("t");
    CVQDocNode* other = doc.Tree().AddPage(root);
    doc.Tree().SetAddress(other, server.Url("/new.htm"));
    const Outcome out = Fetch(server.Url("/old.htm"), Local("old.htm"));
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(out.address, server.Url("/new.htm"));
    EXPECT_EQ(server.CountRequests("/new.htm"), 0u);
    EXPECT_FALSE(std::filesystem::exists(out.localPath));
}

// Addresses carry a vqlogin. or vqpost. marker. The part after the marker becomes the POST body,
// and the target keeps what came before it. When both markers are present, the post marker
// decides, so the target keeps the vqlogin part.
TEST_F(InetTest, FormSubmissionsArePosted) {
    server.Post("/form", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<html>thanks</html>", "text/html");
    });
    struct Case {
        const char* address;
        const char* target;
        const char* body;
    } const cases[] = {
        {"/form?vqlogin.a=1?vqpost.b=2", "/form?vqlogin.a=1", "b=2"}, // the post marker wins
        {"/form?vqlogin.user=joe&pw=x", "/form", "user=joe&pw=x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        server.ClearRequests();
        const std::string path = Local("form.htm");
        WriteFile(path, "part");
        // The partial file and the resume flag show that a post never sends Range and always
        // replaces the stored content.
        const Outcome out = Fetch(server.Url(c.address), path, true); // never continued
        EXPECT_TRUE(out.ok);
        EXPECT_EQ(ReadFile(path), "<html>thanks</html>");
        const auto requests = server.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "POST");
        EXPECT_EQ(requests[0].target, c.target);
        EXPECT_EQ(requests[0].body, c.body);
        EXPECT_FALSE(requests[0].HasHeader("Range"));
    }
}

// Resume cases. A Range request answered with 206 is appended. A handler that ignores Range
// returns 200 and the whole body replaces the part. An empty file asks for everything. A complete
// file gets 416, and the client asks again with no Range.
TEST_F(InetTest, ResumingAPartialFile) {
    server.Content("/206.bin", "ABCDEFGHIJ", "application/octet-stream");
    server.Get("/200.bin", [](const httplib::Request& req, httplib::Response& res) {
        CVQTestHttpServer::IgnoreRange(req);
        res.status = 200;
        res.set_content("ABCDEFGHIJ", "application/octet-stream");
    });
    struct Case {
        const char* path;
        const char* partial;
        const char* range; // the Range header that must arrive; empty: none
    } const cases[] = {
        {"/206.bin", "ABCD", "bytes=4-"},
        {"/200.bin", "ABCD", "bytes=4-"}, // the whole file comes back and replaces the part
        {"/206.bin", "", ""},             // an empty file asks for everything
        {"/206.bin", "ABCDEFGHIJ", ""},   // 416: nothing left to continue, so all again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " after '" + c.partial + "'");
        server.ClearRequests();
        const std::string local = Local("resume.bin");
        WriteFile(local, c.partial);
        const Outcome out = Fetch(server.Url(c.path), local, true);
        EXPECT_TRUE(out.ok);
        // False here means the file ended complete.
        EXPECT_FALSE(out.resume);
        EXPECT_EQ(ReadFile(local), "ABCDEFGHIJ");
        EXPECT_EQ(inet.Size(), 10u);
        // Checked first because calling back() on an empty vector is undefined.
        ASSERT_FALSE(server.Requests().empty());
        // back() is the last request, which in the 416 case is the repeat without Range.
        EXPECT_EQ(server.Requests().back().Header("Range"), c.range);
    }
}

// The body announces 10000 bytes. With cut set, the handler stops at 4000, which must give a
// retryable, incomplete failure that is not an interruption. Cleared, the resumed fetch must ask
// for bytes=4000- and finish the file. Cut is atomic because the handler runs on the server's
// thread.
TEST_F(InetTest, ACutTransferIsIncompleteAndResumesToTheRightBytes) {
    std::atomic<bool> cut{true};
    server.Get("/cut.bin", [&cut](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(
            10000, "application/octet-stream",
            [&cut](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                // Returning false ends the answer after four 1000-byte pieces.
                if (cut && offset >= 4000)
                    return false;
                const std::size_t piece = std::min<std::size_t>(length, 1000);
                const std::string data = Pattern(offset, offset + piece);
                return sink.write(data.data(), data.size());
            });
    });
    const std::string local = Local("cut.bin");
    const Outcome first = Fetch(server.Url("/cut.bin"), local);
    EXPECT_FALSE(first.ok);
    EXPECT_TRUE(first.canRetry);
    EXPECT_FALSE(first.interrupted);
    EXPECT_TRUE(first.resume);
    EXPECT_EQ(inet.Size(), 40u); // the percentage received
    EXPECT_EQ(ReadFile(local), Pattern(0, 4000));
    EXPECT_NE(Log().find("may be downloaded incompletely"), std::string::npos);

    // From now on the handler serves the rest of the body.
    cut = false;
    const Outcome second = Fetch(server.Url("/cut.bin"), local, true);
    EXPECT_TRUE(second.ok);
    EXPECT_FALSE(second.resume);
    EXPECT_EQ(inet.Size(), 10000u);
    EXPECT_EQ(ReadFile(local), Pattern(0, 10000));
    // The resume starts exactly where the kept 4000 bytes end.
    EXPECT_EQ(server.Requests().back().Header("Range"), "bytes=4000-");
}

// The server sends three pieces of a large file and then nothing: the stop or the skip must end
// the transfer by itself, with no byte arriving after the request.
TEST_F(InetTest, StopAndSkipEndATransferThatReceivesNothingMore) {
    // Each pass registers a handler over 1,000,000 bytes that writes pieces only while the gate
    // lets them pass. A second thread waits until 600 bytes are reported and then sets the stop or
    // asks for a skip, and Download must return on its own.
    constexpr std::size_t kPiece = 200;
    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "stop" : "skip");
        const std::string path = stop ? "/stopped.bin" : "/skipped.bin";
        // The server's thread may still be at the gate when the case ends: it holds it too.
        const auto gate = std::make_shared<CVQTestGate>();
        server.Get(path, [gate](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(
                1'000'000, "application/octet-stream",
                [gate](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    const std::string data = Pattern(offset, offset + kPiece);
                    return gate->Pass() && sink.write(data.data(), data.size());
                });
        });
        // Clears a stop left by the previous pass.
        doc.Run().stopRequest.Clear();
        // Restarts the byte count, so WaitReceived waits for this pass's bytes.
        rows.ClearReceived();
        // Paired with the expectation that exactly three pieces are kept.
        gate->Release(3);
        // Captures by reference and is joined before the locals it uses go away.
        std::thread user([&] {
            rows.WaitReceived(3 * kPiece);
            if (stop)
                doc.Run().stopRequest.Set();
            else
                doc.Run().RequestSkip(0);
        });
        const Outcome out = Fetch(server.Url(path), Local(path.substr(1)));
        user.join();
        // Closed only after join, so a server thread still blocked at the gate can finish.
        gate->Close();
        EXPECT_FALSE(out.ok);
        // Only a stop marks the transfer as interrupted. Neither a stop nor a skip is retryable,
        // and both keep the file as incomplete.
        EXPECT_EQ(out.interrupted, stop);
        EXPECT_FALSE(out.canRetry);
        EXPECT_TRUE(out.resume);
        // With 600 of 1,000,000 bytes received, Size, a percentage as in the cut test, stays far
        // below 100.
        EXPECT_LT(inet.Size(), 100u);
        EXPECT_EQ(ReadFile(out.localPath), Pattern(0, 3 * kPiece)) << "kept for resuming";
    }
    // Leaves no stop set for the rest of the test.
    doc.Run().stopRequest.Clear();
}

// Two write failures. Writing to /dev/full fails for lack of space, which must interrupt the
// transfer, set the project's stop and log the full-disk line. A directory in place of the target
// file must fail alone with error -8, without a retry and without stopping the project.
TEST_F(InetTest, WriteFailures) {
    server.Content("/w.bin", std::string(50000, 'w'), "application/octet-stream");
    // A full disk stops the whole project: a save folder whose file says so.
    ASSERT_TRUE(doc.UseSaveDirectory("/dev/"));
    const Outcome full = Fetch(server.Url("/w.bin"), "/dev/full");
    EXPECT_FALSE(full.ok);
    EXPECT_TRUE(full.interrupted);
    EXPECT_TRUE(doc.Run().stopRequest);
    EXPECT_NE(Log().find("The disk is full !\r\n"), std::string::npos);
    // Cleared before the second part, which expects no stop.
    doc.Run().stopRequest.Clear();
    ASSERT_TRUE(doc.ExpandSaveDirectory(false));

    // A file that cannot be written fails alone.
    const std::string blocked = Local("blocked.bin");
    std::filesystem::create_directories(blocked);
    const Outcome denied = Fetch(server.Url("/w.bin"), blocked);
    EXPECT_FALSE(denied.ok);
    EXPECT_FALSE(denied.canRetry);
    EXPECT_FALSE(doc.Run().stopRequest);
    EXPECT_EQ(inet.ErrorCode(), -8);
    EXPECT_NE(Log().find(" Error ('The file could not be accessed') - '" + blocked + "'\r\n"),
              std::string::npos);
}

// Bodies are N bytes of 's', typed as a page only for .htm. The project allows 100 to 1000 bytes,
// and zip has its own 5000-byte maximum. 1500 bytes is shown as 1.5 KB and 6000 as 5.9 KB, which
// is 6000/1024 rounded. Reason 4 marks too large and 5 too small.
TEST_F(InetTest, SizeLimitsPerExtensionAndPerProject) {
    server.Get(R"(/size/(\d+)\.(\w+))", [](const httplib::Request& req, httplib::Response& res) {
        const std::string type = req.matches[2] == "htm" ? "text/html" : "application/octet-stream";
        res.set_content(std::string(std::stoul(req.matches[1]), 's'), type);
    });
    doc.EditSettings([](CVQPrjSettings& s) {
        s.limMaxFs = 1;
        s.maxMaxFs = 1000;
        s.limMinFs = 1;
        s.maxMinFs = 100;
        CVQFileExt* zip = vq::FindExt(*s.ExtList(vq::kGroupArchive), "zip");
        zip->limitMax = 1;
        zip->maxSize = 5000;
    });
    struct Case {
        const char* name;
        bool ok;
        int skipReason;
        const char* logLine; // with the address in front of it
    } const cases[] = {
        {"1500.gif", false, 4, " (size 1.5 KB) exceeds the limit"},
        {"50.gif", false, 5, " (size 50 bytes) is too small"},
        {"500.gif", true, 0, nullptr},
        {"4000.zip", true, 0, nullptr}, // the extension's own maximum replaces the project's
        {"50.zip", true, 0, nullptr},   // and the project's minimum does not apply
        {"6000.zip", false, 4, " (size 5.9 KB) exceeds the limit"},
        {"5000.htm", true, 0, nullptr}, // pages are judged after their download
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string address = server.Url(std::string("/size/") + c.name);
        const Outcome out = Fetch(address, Local(c.name));
        EXPECT_EQ(out.ok, c.ok);
        EXPECT_EQ(inet.SkipReason(), c.skipReason);
        // A refused file is reported as kDispRefused and leaves nothing on disk.
        EXPECT_EQ(inet.Disposition(), c.ok ? kDispTransferred : kDispRefused);
        EXPECT_EQ(std::filesystem::exists(out.localPath), c.ok);
        if (c.logLine) {
            EXPECT_NE(Log().find(" File '" + address + "'" + c.logLine + "\r\n"),
                      std::string::npos);
        }
        // A size refusal is never retryable.
        EXPECT_FALSE(out.canRetry);
    }
}

// In preview, a non-page answer succeeds and gets a group from its type but is not stored, and the
// disposition is kDispDone. A page is transferred and stored, and nothing is logged.
TEST_F(InetTest, PreviewTransfersPagesOnly) {
    server.Content("/p.htm", "<html></html>", "text/html");
    server.Content("/p.gif", "GIF89a", "image/gif");
    doc.Run().preview = true;
    const Outcome picture = Fetch(server.Url("/p.gif"), Local("p.gif"));
    EXPECT_TRUE(picture.ok);
    EXPECT_EQ(inet.Disposition(), kDispDone);
    EXPECT_EQ(picture.group, vq::kGroupImage);
    EXPECT_FALSE(std::filesystem::exists(picture.localPath));
    const Outcome page = Fetch(server.Url("/p.htm"), Local("p.htm"));
    EXPECT_TRUE(page.ok);
    EXPECT_EQ(inet.Disposition(), kDispTransferred);
    EXPECT_EQ(ReadFile(page.localPath), "<html></html>");
    EXPECT_EQ(Log(), "");
    doc.Run().preview = false;
}

// The answer's type can change the local name. A PDF sent for get.php is stored as get.pdf and
// counted in renamedFiles. A Content-Disposition name with parent steps is cut to report.zip, and
// its extension replaces default.htm's.
TEST_F(InetTest, TheAnswersTypeGivesGroupClassAndName) {
    server.Content("/get.php", "%PDF-1.4", "application/pdf");
    server.Get("/attachment", [](const httplib::Request&, httplib::Response& res) {
        // Without a body: the test server gives every body a Content-Type.
        res.set_header("Content-Disposition", "attachment; filename=\"../../up/report.zip\"");
    });
    const Outcome pdf = Fetch(server.Url("/get.php"), Local("get.php"));
    EXPECT_TRUE(pdf.ok);
    EXPECT_EQ(pdf.group, vq::kGroupDocument);
    EXPECT_EQ(pdf.contentClass, 1);
    EXPECT_EQ(pdf.localPath, Local("get.pdf"));
    EXPECT_EQ(ReadFile(Local("get.pdf")), "%PDF-1.4");
    EXPECT_EQ(doc.Settings()->renamedFiles, 1);

    const Outcome zip = Fetch(server.Url("/attachment"), Local("attachment/default.htm"));
    EXPECT_TRUE(zip.ok);
    EXPECT_EQ(zip.group, vq::kGroupArchive);
    EXPECT_EQ(zip.localPath, Local("attachment/default.zip"));
    EXPECT_NE(Log().find("reduced to 'report.zip'"), std::string::npos);
}

// A 404 is not retryable and leaves the stored file as it was. A 503 is retryable, so with
// reportRetryable false it is not logged, while the 404 is.
TEST_F(InetTest, StatusHandling) {
    server.Get("/gone", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    server.Get("/busy", [](const httplib::Request&, httplib::Response& res) { res.status = 503; });
    const std::string path = Local("status.htm");
    WriteFile(path, "kept");

    const Outcome gone = Fetch(server.Url("/gone"), path);
    EXPECT_FALSE(gone.ok);
    EXPECT_FALSE(gone.canRetry);
    EXPECT_EQ(inet.HttpStatus(), 404);
    EXPECT_EQ(ReadFile(path), "kept"); // a 404 leaves the stored file alone

    const CVQDownloadResult busy = inet.Download(
        {.address = server.Url("/busy"), .localPath = path, .reportRetryable = false}, doc);
    EXPECT_FALSE(busy.ok);
    EXPECT_TRUE(busy.canRetry);
    EXPECT_EQ(Log().find("HTTP code 503"), std::string::npos); // retryable, not reported
    EXPECT_NE(Log().find(" Error (HTTP code 404) - '" + server.Url("/gone") + "'\r\n"),
              std::string::npos);

    // No answer at all: no status of an earlier address is left behind.
    const int port = server.Port();
    server.Stop();
    const Outcome unreachable = Fetch("http://127.0.0.1:" + std::to_string(port) + "/x", path);
    EXPECT_FALSE(unreachable.ok);
    EXPECT_TRUE(unreachable.canRetry);
    // No answer at all resets the status to 0 rather than keeping the earlier 404.
    EXPECT_EQ(inet.HttpStatus(), 0);
    EXPECT_NE(Log().find(" Error ('Connection refused (127.0.0.1:" + std::to_string(port) +
                         ")') - 'http://127.0.0.1:"),
              std::string::npos)
        << Log();
}

// Each agentType must send the User-Agent string listed with it, and the Referer passes through
// unchanged. A fresh client opens its session after each settings change.
TEST_F(InetTest, AgentIdentification) {
    server.Content("/a.txt", "a", "text/plain");
    struct Case {
        int type;
        const char* agent;
    } const cases[] = {{0, "Velloquin v5.0"}, {1, "Anonymous"}, {9, "Mozilla/4.0"}};
    for (const Case& c : cases) {
        doc.EditSettings([&](CVQPrjSettings& s) { s.agentType = c.type; });
        CVQInet client;
        ASSERT_TRUE(client.OpenSession(doc, false));
        server.ClearRequests();
        client.Download({.address = server.Url("/a.txt"),
                         .localPath = Local("a.txt"),
                         .referrer = "http://ref/"},
                        doc);
        ASSERT_EQ(server.Requests().size(), 1u);
        EXPECT_EQ(server.Requests()[0].Header("User-Agent"), c.agent);
        EXPECT_EQ(server.Requests()[0].Header("Referer"), "http://ref/");
    }
}

// The target is an unused port, so a download can only succeed through the test proxy, which
// answers every request. Connection type 0 uses the named proxy and ignores http_proxy, while type
// 2 uses http_proxy and ignores the named proxy. Both no_proxy variables are unset so the
// environment proxy also applies to 127.0.0.1.
TEST_F(InetTest, ConnectionSettingsOfTheOptionsAndTheProject) {
    CVQTestHttpServer proxy;
    proxy.AnswerEverything("via proxy");
    ASSERT_TRUE(proxy.Start());
    const std::string environmentProxy = "http://127.0.0.1:" + std::to_string(proxy.Port());
    const std::string unreachable =
        "http://127.0.0.1:" + std::to_string(CVQTestHttpServer::UnusedPort()) + "/p.txt";
    ::unsetenv("no_proxy");
    ::unsetenv("NO_PROXY");
    struct Case {
        int connType;
        bool useProxy;
        bool environment; // http_proxy names the test proxy
        bool viaProxy;
    } const cases[] = {
        {0, true, false, true},
        {2, false, true, true},  // the system's settings: the environment's proxy
        {2, true, false, false}, // ... and not the named one
        {0, false, true, false}, // direct access ignores the environment
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.connType) + (c.useProxy ? " named" : "") +
                     (c.environment ? " environment" : ""));
        CVQProgramOptions changed = options;
        changed.connType = c.connType;
        changed.useProxy = c.useProxy;
        changed.proxyAddress = "127.0.0.1";
        changed.proxyPort = proxy.Port();
        if (c.environment)
            ::setenv("http_proxy", environmentProxy.c_str(), 1);
        else
            ::unsetenv("http_proxy");
        // Each case builds its own document from the changed options.
        CVQDoc project(changed);
        project.EditSettings([this](CVQPrjSettings& s) {
            s = *doc.Settings();
            // Copies the fixture's settings and bounds each attempt with a timeout.
            s.timeout = 10;
        });
        CVQInet client;
        ASSERT_TRUE(client.OpenSession(project, false));
        proxy.ClearRequests();
        EXPECT_EQ(
            client.Download({.address = unreachable, .localPath = Local("proxied.txt")}, project)
                .ok,
            c.viaProxy);
        EXPECT_EQ(proxy.Requests().size(), c.viaProxy ? 1u : 0u);
    }
    ::unsetenv("http_proxy");

    // The project's credentials answer the server's challenge.
    server.Get("/private.txt", [](const httplib::Request& req, httplib::Response& res) {
        // Accepts only one exact Authorization value and otherwise answers 401 with a Basic
        // challenge. The first fetch, with no credentials, must fail. The second, after userId and
        // password are set, must succeed, so the client must answer the challenge from the
        // project's credentials.
        if (req.get_header_value("Authorization") != "Basic am9lOnNlY3JldA==") {
            res.status = 401;
            res.set_header("WWW-Authenticate", "Basic realm=\"vq\"");
            return;
        }
        res.set_content("private", "text/plain");
    });
    EXPECT_FALSE(Fetch(server.Url("/private.txt"), Local("private.txt")).ok);
    doc.EditSettings([&](CVQPrjSettings& s) {
        s.userId = "joe";
        s.password = "secret";
    });
    const Outcome allowed = Fetch(server.Url("/private.txt"), Local("private.txt"));
    EXPECT_TRUE(allowed.ok);
    EXPECT_EQ(ReadFile(allowed.localPath), "private");
}

// FetchToString must succeed on a page and, on a 404, fail and leave the string empty. FetchToFile
// writes a file whose name starts with vq and reports its size; 17 is the length of the page body.
// ProbeContentKind returns a group, sets contentClass, follows redirects, ignores the status and
// takes a Content-Disposition name into account.
TEST_F(InetTest, SmallRequests) {
    server.Content("/page.htm", "<html>page</html>", "text/html");
    server.Content("/pic", "PNG", "image/png");
    server.Content("/feed", "<rss/>", "application/rss+xml");
    server.Get("/named", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Content-Disposition", "attachment; filename=clip.mpg");
    });
    server.Get("/hop", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/pic", 302);
    });
    server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("<html>not here</html>", "text/html");
    });

    std::string text;
    EXPECT_TRUE(inet.FetchToString(server.Url("/page.htm"), doc, text));
    EXPECT_EQ(text, "<html>page</html>");
    EXPECT_FALSE(inet.FetchToString(server.Url("/missing"), doc, text));
    EXPECT_EQ(text, "");

    std::string file;
    std::uint64_t bytes = 0;
    ASSERT_TRUE(inet.FetchToFile(server.Url("/page.htm"), doc, file, bytes));
    EXPECT_EQ(bytes, 17u);
    EXPECT_EQ(std::filesystem::path(file).filename().string().substr(0, 2), "vq");
    EXPECT_EQ(ReadFile(file), "<html>page</html>");
    // The caller removes the file FetchToFile created.
    std::filesystem::remove(file);
    EXPECT_FALSE(inet.FetchToFile(server.Url("/missing"), doc, file, bytes));

    struct Probe {
        const char* path;
        int group;
        int contentClass;
    } const probes[] = {{"/pic", vq::kGroupImage, 0},
                        {"/feed", vq::kGroupHtml, 1},
                        {"/named", vq::kGroupVideo, 0},
                        {"/hop", vq::kGroupImage, 0},
                        {"/missing", vq::kGroupHtml, 0}}; // the status is not looked at
    for (const Probe& p : probes) {
        int contentClass = -1;
        EXPECT_EQ(inet.ProbeContentKind(server.Url(p.path), doc, contentClass), p.group) << p.path;
        EXPECT_EQ(contentClass, p.contentClass) << p.path;
    }
    CVQInet noSession; // the small requests open a session of their own when there is none
    int contentClass = -1;
    EXPECT_EQ(noSession.ProbeContentKind(server.Url("/pic"), doc, contentClass), vq::kGroupImage);
    // An FTP address probed without a server on that port returns group 0.
    EXPECT_EQ(noSession.ProbeContentKind("ftp://127.0.0.1/x", doc, contentClass), 0);
}

// The certificate variable is set only while the session opens. The download still succeeds after
// it is unset, so the trusted certificates must be fixed when the session opens.
TEST_F(InetTest, HttpsWithTheTestCertificate) {
    CVQTestCertificate certificate;
    ASSERT_TRUE(certificate.Valid());
    CVQTestHttpServer secure(certificate.CertFile(), certificate.KeyFile());
    secure.Content("/s.htm", "<html>secure</html>", "text/html");
    ASSERT_TRUE(secure.Start());
    ::setenv("SSL_CERT_FILE", certificate.CertFile().c_str(), 1);
    CVQInet client;
    ASSERT_TRUE(client.OpenSession(doc, false));
    ::unsetenv("SSL_CERT_FILE");
    const std::string local = Local("s.htm");
    EXPECT_TRUE(client.Download({.address = secure.Url("/s.htm"), .localPath = local}, doc).ok);
    EXPECT_EQ(ReadFile(local), "<html>secure</html>");
}

// Copies a file address: %20 must decode to the space in the folder name, and the copy keeps the
// source's modification time. Size is 18, the length of the body. Copying a file onto itself
// succeeds, a missing file fails with -1, and an address on another host fails with -2.
TEST_F(InetTest, FileAddressesAreCopied) {
    const std::string source = dir.File("source dir/page.htm");
    std::filesystem::create_directories(dir.File("source dir"));
    WriteFile(source, "<html>local</html>");
    SetModificationTime(source, kLastModified);
    doc.SetStartDirUrl("file://" + dir.Path() + "/"); // a project that copies local files

    const Outcome copy = Fetch("file://" + dir.Path() + "/source%20dir/page.htm", Local("c/p.htm"));
    EXPECT_TRUE(copy.ok);
    EXPECT_EQ(copy.group, vq::kGroupHtml);
    EXPECT_EQ(ReadFile(copy.localPath), "<html>local</html>");
    EXPECT_EQ(ModificationTime(copy.localPath), kLastModified);
    EXPECT_EQ(inet.Size(), 18u);

    EXPECT_TRUE(Fetch("file://" + source, source).ok); // the file itself

    const Outcome missing = Fetch("file://" + dir.File("none.htm"), Local("none.htm"));
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(inet.ErrorCode(), -1);
    // The log names the plain local path, not the file address.
    EXPECT_NE(Log().find(" Error ('File not found') - '" + dir.File("none.htm") + "'\r\n"),
              std::string::npos);

    const Outcome foreign = Fetch("file://otherhost/share/a.htm", Local("a.htm"));
    EXPECT_FALSE(foreign.ok);
    EXPECT_EQ(inet.ErrorCode(), -2);
}

// Adds an FTP server with a login over a temporary tree. pub holds a 10-byte a.bin with the test's
// time, a name containing &, and a subfolder. endless is a folder whose listing the server never
// ends.
class InetFtpTest : public InetTest {
protected:
    void SetUp() override {
        InetTest::SetUp();
        std::filesystem::create_directories(root.File("pub/sub"));
        WriteFile(root.File("pub/a.bin"), "0123456789");
        WriteFile(root.File("pub/b&c.txt"), "x");
        SetModificationTime(root.File("pub/a.bin"), kLastModified);
        std::filesystem::create_directories(root.File("endless"));
        ftp.SetEndlessListing("endless");
        ASSERT_TRUE(ftp.Start());
    }

    CVQTempDir root;
    // Declared after root, so root's path exists when the server is built.
    CVQTestFtpServer ftp{root.Path(), "joe", "secret"};
};

// An FTP file is stored with the server's time and group 0. Fetching it again finds the same size
// and time, giving kDispDone. A folder becomes an HTML page of CRLF-ended anchors, with & escaped
// and folders ending in a slash, and Size equals the page's length. Unlike an HTTP 404, a missing
// FTP file is retryable.
TEST_F(InetFtpTest, FilesListingsAndTheUserNameRule) {
    const Outcome file = Fetch(ftp.Url("/pub/a.bin"), Local("ftp/a.bin"));
    EXPECT_TRUE(file.ok);
    EXPECT_EQ(ReadFile(file.localPath), "0123456789");
    EXPECT_EQ(ModificationTime(file.localPath), kLastModified);
    EXPECT_EQ(file.group, 0);

    // Unchanged on the next run: same size and time.
    EXPECT_TRUE(Fetch(ftp.Url("/pub/a.bin"), Local("ftp/a.bin")).ok);
    EXPECT_EQ(inet.Disposition(), kDispDone);

    const Outcome listing = Fetch(ftp.Url("/pub/"), Local("ftp/pub/default.htm"));
    EXPECT_TRUE(listing.ok);
    EXPECT_EQ(listing.group, vq::kGroupHtml);
    const std::string page = ReadFile(listing.localPath);
    EXPECT_NE(page.find("<a href=\"a.bin\">a.bin</a><br>\r\n"), std::string::npos) << page;
    EXPECT_NE(page.find("<a href=\"b&amp;c.txt\">b&amp;c.txt</a><br>\r\n"), std::string::npos);
    EXPECT_NE(page.find("<a href=\"sub/\">sub/</a><br>\r\n"), std::string::npos);
    EXPECT_EQ(page.substr(0, 8), "<html>\r\n");
    EXPECT_EQ(page.substr(page.size() - 7), "</html>");
    EXPECT_EQ(inet.Size(), page.size());

    const Outcome missing = Fetch(ftp.Url("/pub/none.bin"), Local("ftp/none.bin"));
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.canRetry);

    // With credentials, the user's name in the path stands for the login folder.
    doc.EditSettings([&](CVQPrjSettings& s) {
        s.userId = "joe";
        s.password = "secret";
    });
    // Once credentials are set, a leading /joe/ segment stands for the login folder.
    const Outcome own = Fetch(ftp.Url("/joe/pub/a.bin"), Local("ftp/joe.bin"));
    EXPECT_TRUE(own.ok);
    EXPECT_EQ(ReadFile(own.localPath), "0123456789");
}

TEST_F(InetFtpTest, AnFtpTransferIsContinued) {
    const std::string local = Local("ftp/part.bin");
    std::filesystem::create_directories(Local("ftp"));
    WriteFile(local, "0123");
    // The four stored bytes are kept and the remaining six are appended.
    const Outcome out = Fetch(ftp.Url("/pub/a.bin"), local, true);
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(ReadFile(local), "0123456789");
    EXPECT_EQ(inet.Size(), 10u);
}

// A listing that never ends is read as it arrives and cut at its bound: the page holds the
// first 100,000 entries, the log says so, and no temporary file stays beside it.
TEST_F(InetFtpTest, AnEndlessListingIsCut) {
    // Entries are numbered from zero, so f000099999.txt is the last of 100000. Exactly one file in
    // the folder shows that no temporary file is left.
    const std::string address = ftp.Url("/endless/");
    const Outcome listing = Fetch(address, Local("ftp/endless/default.htm"));
    ASSERT_TRUE(listing.ok) << Log();
    const std::string page = ReadFile(listing.localPath);
    std::size_t anchors = 0;
    // Counts the anchors, starting each search one character past the last match.
    for (std::size_t at = page.find("<a href="); at != std::string::npos;
         at = page.find("<a href=", at + 1))
        ++anchors;
    EXPECT_EQ(anchors, 100000u);
    EXPECT_NE(page.find("<a href=\"f000099999.txt\">"), std::string::npos);
    EXPECT_EQ(page.substr(page.size() - 7), "</html>");
    EXPECT_EQ(inet.Size(), page.size());
    EXPECT_NE(
        Log().find(" Warning: the listing '" + address + "' was cut after 100000 entries.\r\n"),
        std::string::npos);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(Local("ftp/endless")))
        ++files;
    EXPECT_EQ(files, 1u);
}

} // namespace

// A failure the transfer meets is told in words, never as the network layer's bare number.
TEST(ErrorCodeTextTest, TheTransfersFailuresHaveWords) {
    for (const CURLcode code :
         {CURLE_COULDNT_CONNECT, CURLE_HTTP2, CURLE_OPERATION_TIMEDOUT, CURLE_SSL_CONNECT_ERROR,
          CURLE_GOT_NOTHING, CURLE_SEND_ERROR, CURLE_RECV_ERROR, CURLE_HTTP2_STREAM}) {
        const std::string text = vq::ErrorCodeText(code);
        EXPECT_NE(text, std::to_string(code)) << code;
        EXPECT_TRUE(vq::IsConnectionError(code)) << code; // the log names the server
    }
}
