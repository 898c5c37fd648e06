// Updates send the entity tag a server gave the stored file (If-None-Match) in place of its time,
// so that a server without Last-Modified can answer 304 too; a hostile tag never reaches a request.
#include "core/net/client.h"
#include "core/net/file_writer.h"
#include "core/net/response_check.h"
#include "core/net/response_headers.h"
#include "core/project/doc.h"
#include "core/project/entity_tags.h"
#include "tests/support/http_test_server.h"
#include "tests/support/project_fixture.h"
#include "tests/support/raw_http_server.h"
#include "tests/support/test_files.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using vq::test::ReadFile;

constexpr std::int64_t kChanged = 784111777; // Sun, 06 Nov 1994 08:49:37 GMT

TEST(EntityTag, WhatMayBeKept) {
    const struct {
        std::string tag;
        bool usable;
    } cases[] = {
        {"\"v1\"", true},
        {"W/\"5f2-1a\"", true},
        {"abc-123", true}, // unquoted, as some servers send it
        {"\"\"", true},
        {"", false},
        {"*", false}, // would match any file the server has
        {"\"a\", \"b\"", false},
        {"\"a\"\r\nX-Injected: 1", false},
        {std::string("\"a\0b\"", 5), false},
        {"\"a b\"", false},
        {"\"a\"b\"", false},
        {"W/x\"", false},
        {"\"" + std::string(CVQEntityTags::kMaxLength - 2, 'x') + "\"", true},
        {"\"" + std::string(CVQEntityTags::kMaxLength - 1, 'x') + "\"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(vq::IsUsableEntityTag(c.tag), c.usable);
    }
}

// A server file whose validators the case chooses; If-None-Match decides before
// If-Modified-Since, as servers do.
class EntityTagTest : public CVQProjectTest {
protected:
    void SetUp() override {
        doc.Log().SetPath(dir.File("project.log"));
        server.Get("/f.bin", [this](const httplib::Request& req, httplib::Response& res) {
            if (!etag.empty())
                res.set_header("ETag", etag);
            if (lastModified)
                res.set_header("Last-Modified", vq::HttpDateText(kChanged));
            const std::string match = req.get_header_value("If-None-Match");
            const auto since = vq::ParseHttpDate(req.get_header_value("If-Modified-Since"));
            const bool unchanged = !etag.empty() && !match.empty()
                                       ? match == etag
                                       : lastModified && since && *since >= kChanged;
            if (unchanged) {
                res.status = 304;
                return;
            }
            res.set_content(content, "application/octet-stream");
        });
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(inet.OpenSession(doc, false));
        const std::string address = server.Url("/f.bin");
        const std::string local = Save("f.bin");
        CVQNodeInit init;
        init.kind = kNodeFile;
        init.address = address;
        init.localPath = local;
        node = doc.Tree().AddNode(doc.Tree().Root(), init);
        ASSERT_NE(node, nullptr);
    }

    // A download as the engine makes it, with the size the tree knows.
    bool Fetch() {
        server.ClearRequests();
        const bool ok = inet.Download({.address = std::string(node->Address()),
                                       .localPath = std::string(node->LocalPath()),
                                       .knownSize = node->size,
                                       .node = node},
                                      doc)
                            .ok;
        if (ok)
            node->size = static_cast<std::uint32_t>(inet.Size());
        return ok;
    }
    std::string Sent(const std::string& name) const {
        const auto requests = server.Requests();
        return requests.empty() ? "(no request)" : requests.back().Header(name);
    }

    CVQTestHttpServer server;
    CVQInet inet;
    CVQDocNode* node = nullptr;
    std::string etag;
    bool lastModified = false;
    std::string content = "first contents";
};

TEST_F(EntityTagTest, AnUnchangedFileIsAskedForByItsValidators) {
    const struct {
        const char* name;
        const char* etag;
        bool lastModified;
    } cases[] = {
        {"ETag only", "\"v1\"", false},
        {"Last-Modified only", "", true},
        {"both", "W/\"v1\"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(Save("f.bin"));
        node->size = 0;
        doc.Tree().SetEntityTag(node, {});
        etag = c.etag;
        lastModified = c.lastModified;
        content = "first contents";

        ASSERT_TRUE(Fetch());
        EXPECT_EQ(Sent("If-None-Match"), "");
        EXPECT_EQ(doc.Tree().EntityTag(node), c.etag);

        ASSERT_TRUE(Fetch());
        EXPECT_EQ(Sent("If-None-Match"), c.etag);
        // The date only without a tag: servers that check both find a file without a
        // Last-Modified changed since any date.
        EXPECT_EQ(Sent("If-Modified-Since").empty(), *c.etag != '\0');
        EXPECT_EQ(inet.HttpStatus(), 304);
        EXPECT_EQ(inet.Disposition(), kDispDone);
        EXPECT_EQ(ReadFile(Save("f.bin")), "first contents");
        EXPECT_EQ(doc.Tree().EntityTag(node), c.etag);
    }
}

TEST_F(EntityTagTest, AChangedTagBringsTheNewFileAndItsTag) {
    etag = "\"v1\"";
    ASSERT_TRUE(Fetch());
    etag = "\"v2\"";
    content = "second contents";
    ASSERT_TRUE(Fetch());
    EXPECT_EQ(Sent("If-None-Match"), "\"v1\"");
    EXPECT_EQ(inet.Disposition(), kDispTransferred);
    EXPECT_EQ(ReadFile(Save("f.bin")), "second contents");
    EXPECT_EQ(doc.Tree().EntityTag(node), "\"v2\"");

    // A new file without a tag drops the old one: it spoke for the old file.
    etag.clear();
    content = "third contents";
    lastModified = false;
    ASSERT_TRUE(Fetch());
    EXPECT_EQ(ReadFile(Save("f.bin")), "third contents");
    EXPECT_EQ(doc.Tree().EntityTag(node), "");
    ASSERT_TRUE(Fetch());
    EXPECT_EQ(Sent("If-None-Match"), "");
}

TEST_F(EntityTagTest, AHostileTagIsNeitherKeptNorSent) {
    const std::string hostile[] = {
        "\"" + std::string(800, 'x') + "\"", // past the bound, within a header's room
        std::string("\"a\0b\"", 5),
        "\"a\"\tX-Injected: 1",
        "*",
    };
    for (const std::string& tag : hostile) {
        CVQRawHttpServer raw([&tag](const std::string&) {
            return CVQRawHttpServer::Reply("HTTP/1.1 200 OK\r\nETag: " + tag + "\r\n", "body");
        });
        ASSERT_TRUE(raw.Start());
        doc.Tree().SetAddress(node, raw.Url("/f.bin"));
        if (Fetch()) { // libcurl may refuse a header line with a zero byte outright
            EXPECT_EQ(ReadFile(Save("f.bin")), "body");
        }
        EXPECT_EQ(doc.Tree().EntityTag(node), "");
        EXPECT_EQ(inet.EntityTag(), "");
    }

    // A tag that reaches the transfer by another way is left out of the request there.
    doc.Tree().SetAddress(node, server.Url("/f.bin"));
    CVQTransfer transfer;
    ASSERT_TRUE(transfer.Open({}));
    CVQTransferRequest request;
    request.url = server.Url("/f.bin");
    request.ifNoneMatch = "\"a\"\r\nX-Injected: 1";
    struct Ignore : CVQTransferHandler {
        VQBodyAction OnResponse(const CVQResponseHeaders&) override {
            return VQBodyAction::kIgnore;
        }
        bool OnBody(const char*, std::size_t) override { return true; }
    } ignore;
    server.ClearRequests();
    EXPECT_EQ(transfer.Perform(request, ignore).end, CVQTransferResult::kDone);
    EXPECT_EQ(Sent("If-None-Match"), "");
    EXPECT_EQ(Sent("X-Injected"), "");
}

} // namespace
