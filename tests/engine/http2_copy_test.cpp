// A small site copied from nginx over HTTPS, which offers HTTP/2: nginx's access log shows that
// every request went over HTTP/2, on no more connections than the project's connection count,
// that the workers' connections resumed the run's TLS session, and that an update of the
// unchanged site from a server that sends only entity tags moved no body. A server that offers
// HTTP/2 and breaks its framing fails its address with a reason, and the run goes on.
#include "tests/engine/engine_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/nginx_server.h"
#include "tests/support/test_files.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr int kPages = 12;
constexpr int kConnections = 4;
// What a server that sends no Last-Modified looks like: ETag (nginx's default) is all an update
// can ask with.
constexpr const char* kEntityTagsOnly = "add_header Last-Modified \"\";\nif_modified_since off;";

class Http2CopyTest : public EngineTest {
protected:
    void SetUp() override {
        if (CVQNginxServer::Program().empty())
            GTEST_SKIP() << CVQNginxServer::kMissing;
        WriteSite();
    }

    void TearDown() override { ::unsetenv("SSL_CERT_FILE"); }

    // index.htm and p1.htm ... p11.htm, each page linking the next one and its own picture.
    void WriteSite() {
        fs::create_directories(m_dir.File("site/img"));
        for (int k = 0; k < kPages; ++k) {
            std::vector<std::string> links{"img/" + std::to_string(k) + ".gif"};
            for (int next : {k + 1, k + 2})
                if (next < kPages)
                    links.push_back("p" + std::to_string(next) + ".htm");
            m_site[k ? "p" + std::to_string(k) + ".htm" : "index.htm"] = Page(links);
            m_site["img/" + std::to_string(k) + ".gif"] =
                "GIF89a" + vq::test::PseudoRandomBytes(3000, static_cast<unsigned>(k));
        }
        for (const auto& [name, bytes] : m_site)
            vq::test::WriteFile(m_dir.File("site/" + name), bytes);
    }

    // Starts nginx over the site and points the project at it.
    void Serve(const std::string& serverDirectives) {
        m_nginx = std::make_unique<CVQNginxServer>(m_dir.File("site"), serverDirectives);
        ASSERT_TRUE(m_nginx->Start()) << m_nginx->Error();
        ::setenv("SSL_CERT_FILE", m_nginx->CertFile().c_str(), 1);
        m_doc.EditSettings([this](CVQPrjSettings& s) {
            s.startUrl = {m_nginx->Url("/index.htm")};
            s.threads = kConnections;
        });
    }

    // Every file of the site stored; pages compared by name only (their links are converted).
    void ExpectTheWholeSite() {
        const auto copy = Files(m_doc.SaveDirInUse());
        for (const auto& [name, bytes] : m_site) {
            const auto stored = copy.find(name);
            ASSERT_NE(stored, copy.end()) << name << " is missing from the copy";
            if (name.ends_with(".gif")) {
                EXPECT_EQ(stored->second, bytes) << name;
            }
        }
    }

    static std::set<long long> Connections(const std::vector<CVQNginxServer::Request>& log) {
        std::set<long long> connections;
        for (const CVQNginxServer::Request& r : log)
            connections.insert(r.connection);
        return connections;
    }

    static void ExpectHttp2Only(const std::vector<CVQNginxServer::Request>& log) {
        for (const CVQNginxServer::Request& r : log)
            EXPECT_EQ(r.protocol, "HTTP/2.0") << r.target;
    }

    static void
    ExpectHttp2OnTheProjectsConnections(const std::vector<CVQNginxServer::Request>& log) {
        ExpectHttp2Only(log);
        EXPECT_LE(Connections(log).size(), static_cast<std::size_t>(kConnections));
    }

    // The run's TLS session resumed by every connection after the first. In a new copy the other
    // workers get work only once the start page is in, and by then its connection holds the
    // server's session tickets. (An update gives every worker work at once: its connections are
    // opened together, before any session exists.)
    static void ExpectEveryLaterConnectionResumed(const std::vector<CVQNginxServer::Request>& log) {
        std::set<long long> fullHandshakes;
        for (const CVQNginxServer::Request& r : log)
            if (!r.sessionReused)
                fullHandshakes.insert(r.connection);
        EXPECT_EQ(fullHandshakes.size(), 1u) << Connections(log).size() << " connections, "
                                             << fullHandshakes.size() << " made a full handshake";
    }

    // A run that completes with the whole site in the copy; what nginx logged for it.
    std::vector<CVQNginxServer::Request> RunLogged() {
        Run();
        EXPECT_EQ(m_doc.Settings()->runState, kRunCompleted);
        ExpectTheWholeSite();
        return m_nginx->TakeRequests();
    }

    std::map<std::string, std::string> m_site;
    std::unique_ptr<CVQNginxServer> m_nginx;
};

TEST_F(Http2CopyTest, CopyAndUpdateGoOverHttp2AndTheUpdateMovesNoBody) {
    Serve(kEntityTagsOnly);
    const auto copy = RunLogged();
    ASSERT_EQ(copy.size(), m_site.size());
    ExpectHttp2OnTheProjectsConnections(copy);
    ExpectEveryLaterConnectionResumed(copy);
    for (const CVQNginxServer::Request& r : copy)
        EXPECT_EQ(r.status, 200) << r.target;

    ASSERT_TRUE(m_doc.Save());
    ASSERT_TRUE(m_doc.Load(m_doc.PathName()));
    const std::size_t rowsBefore = m_user.Rows().size();
    const auto update = RunLogged();
    EXPECT_EQ(update.size(), m_site.size());
    ExpectHttp2OnTheProjectsConnections(update);
    for (const CVQNginxServer::Request& r : update) {
        EXPECT_EQ(r.status, 304) << r.target;
        EXPECT_EQ(r.bodyBytes, 0) << r.target;
    }
    std::set<std::string> unchanged;
    const auto rows = m_user.Rows();
    for (std::size_t i = rowsBefore; i < rows.size(); ++i)
        if (rows[i].state == VQRowState::kUnchanged)
            unchanged.insert(rows[i].address);
    EXPECT_EQ(unchanged.size(), m_site.size()) << "rows that said \"Unchanged\"";
}

// nginx closes each connection after three requests, as servers do after a number of requests or
// an idle time: every worker goes on on a new connection, and no file is lost to a request that
// met the server's GOAWAY. (libcurl 7.88 does not resume the TLS session of a closed HTTP/2
// connection, so these new connections make full handshakes: not checked here.)
TEST_F(Http2CopyTest, ConnectionsTheServerClosesLoseNoFile) {
    Serve("keepalive_requests 3;");
    const auto copy = RunLogged();
    EXPECT_EQ(copy.size(), m_site.size());
    ExpectHttp2Only(copy);
    EXPECT_GT(Connections(copy).size(), static_cast<std::size_t>(kConnections));
}

// A server that offers HTTP/2 and then breaks its framing (libcurl's to notice): its address fails
// with a reason in the log, and the run goes on with the other start address.
TEST_F(Http2CopyTest, AMalformedFrameFailsItsAddressAndTheRunGoesOn) {
    Serve("");
    CVQChildProcess hostile(
        "/usr/bin/python3",
        {VQ_TEST_SUPPORT_DIR "/malformed_h2_server.py", m_nginx->CertFile(), m_nginx->KeyFile()},
        m_dir.Path());
    ASSERT_TRUE(hostile.Start());
    std::string port;
    for (int wait = 0; wait < 1000 && port.find('\n') == std::string::npos; ++wait) {
        port = hostile.Stdout();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(port.find('\n'), std::string::npos) << hostile.Stderr();
    port.resize(port.find('\n'));
    const std::string broken = "https://127.0.0.1:" + port + "/a.htm";
    m_doc.EditSettings([&](CVQPrjSettings& s) {
        s.startUrl = {broken, m_nginx->Url("/index.htm")};
        s.singleUrl = 0;
    });
    const auto log = RunLogged();
    ExpectHttp2Only(log);
    // A start page is made only when its download succeeds: the failure is in the log.
    EXPECT_EQ(m_doc.Tree().FindByAddress(broken), nullptr);
    const std::string text = LogText();
    EXPECT_NE(text.find(" Error ('The server closed the connection without an answer (127.0.0.1:" +
                        port + ")') - '" + broken + "'"),
              std::string::npos)
        << text;
}

} // namespace
