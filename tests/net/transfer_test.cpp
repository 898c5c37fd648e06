/*
 * Tests a CVQTransfer opened from a CVQTransferSetup against local test servers that record every
 * request they receive. Each request goes through Perform with a handler: OnResponse sees the
 * headers first and decides whether the body reaches OnBody, while Interrupt and Pacing are
 * consulted as the transfer runs. Open comes before any Perform, and the Perform calls made on one
 * open transfer share its connection. The tests check each result's end, its answered flag and its
 * counts, and compare them with what the server saw on the wire.
 */
#include "core/net/cookie_store.h"
#include "core/net/transfer.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_certificate.h"
#include "tests/support/test_gate.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Records everything a transfer hands it, so each test can compare what arrived with what the
// server sent; its fields are set before Perform to steer the transfer.
struct RecordingHandler : CVQTransferHandler {
    VQBodyAction action = VQBodyAction::kReceive;
    CVQPacing pacing;
    // Atomic because another thread, or OnBody while the transfer runs, may set it; it holds a
    // VQInterrupt as an int.
    std::atomic<int> interrupt{static_cast<int>(VQInterrupt::kNone)};
    std::vector<int> statuses;
    CVQResponseHeaders headers;
    std::string body;
    // Length of each OnBody call, used to check that no piece is longer than the pacing allows.
    std::vector<std::size_t> chunks;
    // When set, OnBody reports failure, which the transfer must report as kWriteFailed.
    bool failWrites = false;

    VQBodyAction OnResponse(const CVQResponseHeaders& h) override {
        statuses.push_back(h.Status());
        headers = h;
        return action;
    }
    bool OnBody(const char* data, std::size_t length) override {
        body.append(data, length);
        chunks.push_back(length);
        return !failWrites;
    }
    VQInterrupt Interrupt() override { return static_cast<VQInterrupt>(interrupt.load()); }
    CVQPacing Pacing() override { return pacing; }
};

// Starts a server holding two small texts and opens one transfer; every Get in a test goes through
// that same open transfer.
class TransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.Content("/a.txt", "alpha", "text/plain");
        server.Content("/b.txt", "bravo", "text/plain");
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(transfer.Open(setup));
    }

    CVQTransferResult Get(const std::string& path, RecordingHandler& handler) {
        CVQTransferRequest request;
        request.url = server.Url(path);
        return transfer.Perform(request, handler);
    }

    CVQTestHttpServer server;
    CVQTransferSetup setup;
    CVQTransfer transfer;
};

TEST_F(TransferTest, RequestsOfOneSessionShareTheirConnection) {
    RecordingHandler first, second;
    const CVQTransferResult a = Get("/a.txt", first);
    const CVQTransferResult b = Get("/b.txt", second);
    EXPECT_EQ(a.end, CVQTransferResult::kDone);
    EXPECT_EQ(b.end, CVQTransferResult::kDone);
    EXPECT_EQ(first.body, "alpha");
    EXPECT_EQ(second.body, "bravo");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The same client port on both requests means the second request reused the first one's
    // connection rather than opening a new one.
    EXPECT_EQ(requests[0].remotePort, requests[1].remotePort);
    // No header is set in the test, so this is the agent the transfer sends by default.
    EXPECT_EQ(requests[0].Header("User-Agent"), "Mozilla/4.0");
}

TEST_F(TransferTest, AnIgnoredShortAnswerIsDrainedAndKeepsTheConnection) {
    server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content(std::string(2000, 'n'), "text/html");
    });
    RecordingHandler ignored, next;
    // kIgnore keeps the 2000-byte body from OnBody, yet the next request still shares the port, so
    // the body was read off the connection and not left behind.
    ignored.action = VQBodyAction::kIgnore;
    const CVQTransferResult a = Get("/missing", ignored);
    EXPECT_EQ(a.end, CVQTransferResult::kDone);
    EXPECT_EQ(a.status, 404);
    EXPECT_EQ(ignored.statuses, std::vector<int>{404});
    EXPECT_TRUE(ignored.body.empty());
    Get("/a.txt", next);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].remotePort, requests[1].remotePort);
}

TEST_F(TransferTest, BodyComesInChunksOfThePacingLengthWithItsPause) {
    server.Content("/big", std::string(25000, 'b'), "application/octet-stream");
    RecordingHandler handler;
    // At most 4096 bytes per piece with a 20 ms pause each: 25000 bytes need at least 7 pieces (6
    // × 4096 = 24576), so at least 140 ms.
    handler.pacing = {4096, 20};
    const Clock::time_point start = Clock::now();
    const CVQTransferResult result = Get("/big", handler);
    const auto elapsed = Clock::now() - start;
    EXPECT_EQ(result.end, CVQTransferResult::kDone);
    EXPECT_EQ(result.bodyBytes, 25000u);
    EXPECT_EQ(handler.body.size(), 25000u);
    for (std::size_t chunk : handler.chunks)
        EXPECT_LE(chunk, 4096u);
    EXPECT_GE(handler.chunks.size(), 7u);
    // Holds only if a pause follows each piece, not one pause for the whole body.
    EXPECT_GE(elapsed, handler.chunks.size() * 20ms);
}

// The server sends three pieces of a large body and then nothing: the request, made once they
// came, must end the transfer by itself, and no byte may come after it.
TEST_F(TransferTest, StopAndSkipEndATransferThatReceivesNothingMore) {
    constexpr std::size_t kPiece = 100;
    struct Case {
        VQInterrupt request;
        CVQTransferResult::End end;
    } const cases[] = {{VQInterrupt::kStop, CVQTransferResult::kStopped},
                       {VQInterrupt::kSkip, CVQTransferResult::kSkipped}};
    for (const Case& c : cases) {
        const std::string path = c.request == VQInterrupt::kStop ? "/stopped" : "/skipped";
        // The server's thread may still be at the gate when the case ends: it holds it too.
        const auto gate = std::make_shared<CVQTestGate>();
        server.Get(path, [gate](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(10'000'000, "application/octet-stream",
                                     [gate](std::size_t, std::size_t, httplib::DataSink& sink) {
                                         const std::string data(kPiece, 'x');
                                         return gate->Pass() &&
                                                sink.write(data.data(), data.size());
                                     });
        });
        // Lets three 100-byte pieces through; the fourth Pass waits, so after 300 bytes the server
        // sends nothing more and only the interrupt can end the transfer.
        gate->Release(3);
        struct RequestingHandler : RecordingHandler {
            VQInterrupt request = VQInterrupt::kNone;
            bool OnBody(const char* data, std::size_t length) override {
                RecordingHandler::OnBody(data, length);
                // Sets the interrupt once the third piece has arrived, so the transfer must notice
                // it while waiting for data that never comes.
                if (body.size() >= 3 * kPiece)
                    interrupt = static_cast<int>(request);
                return true;
            }
        } handler;
        handler.request = c.request;
        const CVQTransferResult result = Get(path, handler);
        // Called only after Perform has returned, which frees the server thread still waiting at
        // the gate.
        gate->Close();
        EXPECT_EQ(result.end, c.end);
        // Exactly 300 bytes: nothing may be delivered after the interrupt.
        EXPECT_EQ(handler.body, std::string(3 * kPiece, 'x'));
    }
}

// The server holds its answer: a stop made while the request waits for it ends the wait.
TEST_F(TransferTest, StopEndsAWaitForTheAnswer) {
    const auto gate = std::make_shared<CVQTestGate>();
    server.Get("/late", [gate](const httplib::Request&, httplib::Response& res) {
        if (gate->Pass())
            res.set_content("late", "text/plain");
    });
    RecordingHandler handler;
    std::thread stopper([&] {
        // Waits until the server's handler is held at the gate, so the stop lands while the
        // request waits for its answer and not before it was sent.
        gate->WaitArrived(1);
        handler.interrupt = static_cast<int>(VQInterrupt::kStop);
    });
    const CVQTransferResult result = Get("/late", handler);
    stopper.join();
    gate->Close();
    EXPECT_EQ(result.end, CVQTransferResult::kStopped);
    // No headers arrived, so the stopped transfer was never answered.
    EXPECT_FALSE(result.answered);
}

TEST_F(TransferTest, FailuresAreTold) {
    server.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(10000, "application/octet-stream",
                                 [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     // The provider declares 10000 bytes but stops after the first
                                     // 4000, so the connection breaks with the body short.
                                     if (offset >= 4000)
                                         return false; // the connection breaks
                                     const std::string data(4000, 'c');
                                     return sink.write(data.data(), data.size());
                                 });
    });
    RecordingHandler cut;
    const CVQTransferResult broken = Get("/cut", cut);
    EXPECT_EQ(broken.end, CVQTransferResult::kFailed);
    // The headers and 4000 bytes came before the break, so the transfer was answered yet failed,
    // and the libcurl error code is kept.
    EXPECT_TRUE(broken.answered);
    EXPECT_EQ(broken.bodyBytes, 4000u);
    EXPECT_NE(broken.curlCode, 0);

    RecordingHandler full;
    full.failWrites = true;
    EXPECT_EQ(Get("/a.txt", full).end, CVQTransferResult::kWriteFailed);

    // The handle speaks http, https and ftp only, whatever address it is given.
    RecordingHandler local;
    CVQTransferRequest request;
    // A file address must be refused without reading the file.
    request.url = "file:///etc/hostname";
    const CVQTransferResult refused = transfer.Perform(request, local);
    EXPECT_EQ(refused.end, CVQTransferResult::kFailed);
    EXPECT_TRUE(local.body.empty());

    const int port = server.Port();
    // Stopping the server leaves its port closed, so the request fails before any answer.
    server.Stop();
    RecordingHandler nobody;
    request.url = "http://127.0.0.1:" + std::to_string(port) + "/a.txt";
    const CVQTransferResult unreachable = transfer.Perform(request, nobody);
    EXPECT_EQ(unreachable.end, CVQTransferResult::kFailed);
    EXPECT_FALSE(unreachable.answered);
}

TEST_F(TransferTest, CredentialsAnswerTheServersChallengeOnly) {
    server.Get("/private", [](const httplib::Request& req, httplib::Response& res) {
        // Any request without the one Authorization value the server expects gets 401 with a Basic
        // challenge.
        if (req.get_header_value("Authorization") != "Basic am9lOnNlY3JldA==") {
            res.status = 401;
            res.set_header("WWW-Authenticate", "Basic realm=\"vq\"");
            res.set_content("no", "text/plain");
            return;
        }
        res.set_content("yes", "text/plain");
    });
    RecordingHandler handler;
    CVQTransferRequest request;
    request.url = server.Url("/private");
    request.userName = "joe";
    request.password = "secret";
    EXPECT_EQ(transfer.Perform(request, handler).end, CVQTransferResult::kDone);
    EXPECT_EQ(handler.statuses, std::vector<int>{200}); // the challenge round is not shown
    EXPECT_EQ(handler.body, "yes");
    // The first request carries no credentials; they are sent only after the challenge, as the
    // test's name says.
    EXPECT_FALSE(server.Requests().front().HasHeader("Authorization"));

    RecordingHandler anonymous;
    // With no user name nothing answers the challenge, so the 401 itself reaches the handler; a
    // transfer that ends with an HTTP error status still ends as kDone.
    request.userName.clear();
    EXPECT_EQ(transfer.Perform(request, anonymous).end, CVQTransferResult::kDone);
    EXPECT_EQ(anonymous.statuses, std::vector<int>{401});
}

TEST_F(TransferTest, PostSendsTheFormBody) {
    server.Post("/form", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("posted", "text/plain");
    });
    RecordingHandler handler;
    CVQTransferRequest request;
    request.url = server.Url("/form");
    request.method = CVQTransferRequest::kPost;
    request.postBody = "a=1&b=" + std::string(3000, 'z'); // long enough to tempt "Expect"
    request.referrer = server.Url("/page.htm");
    EXPECT_EQ(transfer.Perform(request, handler).end, CVQTransferResult::kDone);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, request.postBody);
    // Form posts must carry the urlencoded content type and the given referrer.
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].Header("Referer"), request.referrer);
    // libcurl can add an Expect header to large posts on its own; the transfer must keep it off so
    // the body goes out at once.
    EXPECT_FALSE(requests[0].HasHeader("Expect"));
}

TEST(TransferPacing, ChunkAndPauseOfTheSpeedLevel) {
    struct Case {
        int level;
        bool noPacing;
        std::size_t chunk;
        int pauseMs;
    } const cases[] = {
        {1, false, 1024, 190}, {0, false, 1024, 190}, {5, false, 5120, 110}, {10, false, 10240, 10},
        {10, true, 10240, 0},  {9, true, 9216, 30},   {12, true, 10240, 0},
    };
    // The expected values follow chunk = level × 1024 and pause = 190 − 20 × (level − 1) ms, with
    // the level held to 1..10: level 0 acts as 1, and 12 acts as 10. With noPacing, level 10 drops
    // the pause to 0 while level 9 keeps its 30 ms.
    for (const Case& c : cases) {
        const CVQPacing pacing = vq::PacingForSpeedLevel(c.level, c.noPacing);
        EXPECT_EQ(pacing.chunkLength, c.chunk) << c.level;
        EXPECT_EQ(pacing.pauseMs, c.pauseMs) << c.level;
    }
}

TEST(TransferCookies, ACookieSetInOneSessionIsSentByAnother) {
    CVQTestHttpServer server;
    server.Get("/set", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Set-Cookie", "visit=42; Path=/");
        res.set_content("set", "text/plain");
    });
    server.Content("/page", "page", "text/plain");
    ASSERT_TRUE(server.Start());
    CVQCookieStore store;
    CVQTransferSetup setup;
    setup.cookies = &store;
    // first and second share one cookie store; alone is opened without one.
    CVQTransfer first, second, alone;
    ASSERT_TRUE(first.Open(setup));
    ASSERT_TRUE(second.Open(setup));
    ASSERT_TRUE(alone.Open(CVQTransferSetup{}));
    RecordingHandler h1, h2, h3;
    CVQTransferRequest request;
    request.url = server.Url("/set");
    first.Perform(request, h1);
    request.url = server.Url("/page");
    second.Perform(request, h2);
    alone.Perform(request, h3);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    // The cookie set in the first transfer's answer is sent by the second transfer, which means it
    // went through the shared store.
    EXPECT_EQ(requests[1].Header("Cookie"), "visit=42");
    // A transfer without a store sends no cookie, even to the same server.
    EXPECT_FALSE(requests[2].HasHeader("Cookie"));
}

TEST(TransferProxy, NamedEnvironmentAndDirect) {
    CVQTestHttpServer proxy;
    proxy.AnswerEverything("via proxy");
    ASSERT_TRUE(proxy.Start());
    const std::string proxyText = "127.0.0.1:" + std::to_string(proxy.Port());
    // No server listens at this port, so a request succeeds only if it went through the proxy.
    const std::string host = "127.0.0.1:" + std::to_string(CVQTestHttpServer::UnusedPort());
    const std::string address = "http://" + host + "/page.htm";
    ::setenv("http_proxy", ("http://" + proxyText).c_str(), 1);
    ::unsetenv("no_proxy");
    ::unsetenv("NO_PROXY");

    CVQTransferSetup named;
    named.proxyMode = CVQTransferSetup::kNamedProxy;
    named.proxy = proxyText;
    named.proxyUser = "pu";
    named.proxyPassword = "pp";
    CVQTransferSetup environment;
    environment.proxyMode = CVQTransferSetup::kEnvironment;
    // kNamedProxy uses the given address and credentials; kEnvironment takes http_proxy from the
    // environment set just above.
    for (const CVQTransferSetup& setup : {named, environment}) {
        CVQTransfer transfer;
        ASSERT_TRUE(transfer.Open(setup));
        RecordingHandler handler;
        CVQTransferRequest request;
        request.url = address;
        EXPECT_EQ(transfer.Perform(request, handler).end, CVQTransferResult::kDone);
        EXPECT_EQ(handler.body, "via proxy");
    }
    const auto requests = proxy.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // A proxy gets the full address as the request target, and the Host header names the origin
    // rather than the proxy.
    EXPECT_EQ(requests[0].target, address);
    EXPECT_EQ(requests[0].Header("Host"), host);

    // Direct access ignores the environment's proxy: nothing listens at the address itself.
    CVQTransfer direct;
    // A default setup goes direct even though http_proxy is still set, so the request fails and
    // the proxy's count stays at two.
    ASSERT_TRUE(direct.Open(CVQTransferSetup{}));
    RecordingHandler handler;
    CVQTransferRequest request;
    request.url = address;
    EXPECT_EQ(direct.Perform(request, handler).end, CVQTransferResult::kFailed);
    EXPECT_EQ(proxy.Requests().size(), 2u);
    ::unsetenv("http_proxy");
}

TEST(TransferTls, TheTestCertificateIsTrustedThroughSslCertFileOnly) {
    CVQTestCertificate certificate;
    ASSERT_TRUE(certificate.Valid());
    CVQTestHttpServer server(certificate.CertFile(), certificate.KeyFile());
    server.Content("/s.txt", "secure", "text/plain");
    ASSERT_TRUE(server.Start());
    CVQTransferRequest request;
    request.url = server.Url("/s.txt"); // 127.0.0.1 is not the certificate's name

    ::unsetenv("SSL_CERT_FILE");
    CVQTransfer untrusted;
    ASSERT_TRUE(untrusted.Open(CVQTransferSetup{}));
    RecordingHandler refused;
    EXPECT_EQ(untrusted.Perform(request, refused).end, CVQTransferResult::kFailed);
    EXPECT_TRUE(refused.body.empty());

    ::setenv("SSL_CERT_FILE", certificate.CertFile().c_str(), 1);
    CVQTransfer trusted;
    ASSERT_TRUE(trusted.Open(CVQTransferSetup{}));
    RecordingHandler handler;
    EXPECT_EQ(trusted.Perform(request, handler).end, CVQTransferResult::kDone);
    EXPECT_EQ(handler.body, "secure");
    ::unsetenv("SSL_CERT_FILE");
}

} // namespace
