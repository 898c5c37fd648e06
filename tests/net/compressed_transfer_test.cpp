// Compressed answers: stored decoded whatever coding libcurl offers or the server sends unasked,
// bounded against bombs and size limits, and a broken stream never kept as a file.
#include "core/net/client.h"
#include "core/net/content_decoder.h"
#include "core/net/file_writer.h"
#include "core/net/response_check.h"
#include "core/net/response_headers.h"
#include "core/project/doc.h"
#include "core/project/doc_node.h"
#include "core/project/error_text.h"
#include "core/project/file_types.h"
#include "tests/support/http_test_server.h"
#include "tests/support/project_fixture.h"
#include "tests/support/raw_http_server.h"
#include "tests/support/test_files.h"

#include <brotli/encode.h>
#include <curl/curl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <zlib.h>
#include <zstd.h>

namespace {

using vq::test::ReadFile;
using vq::test::WriteFile;

// Declared ahead so that Gzip can call it before its definition; windowBits follows zlib's
// deflateInit2 convention, where 15 gives a zlib wrapper, -15 raw deflate and 31 a gzip wrapper.
std::string Deflate(const std::string& data, int windowBits);

std::string Gzip(const std::string& data) {
    // 31 is 15 + 16: a 32 KB window with zlib's gzip header and trailer, the form servers send as
    // "gzip".
    return Deflate(data, 31);
}

std::string Brotli(const std::string& data) {
    // Worst-case output length for this input; size is then passed by address, so the encoder
    // overwrites it with the real length that the resize below keeps.
    std::size_t size = BrotliEncoderMaxCompressedSize(data.size());
    std::string out(size, '\0');
    // EXPECT rather than ASSERT because gtest's ASSERT macros only compile in functions returning
    // void, and this helper returns the encoded string.
    EXPECT_TRUE(BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW,
                                      BROTLI_DEFAULT_MODE, data.size(),
                                      reinterpret_cast<const std::uint8_t*>(data.data()), &size,
                                      reinterpret_cast<std::uint8_t*>(out.data())));
    out.resize(size);
    return out;
}

std::string Zstd(const std::string& data) {
    // Sizing the buffer to ZSTD_compressBound lets one ZSTD_compress call hold the whole frame; 3
    // is zstd's default compression level.
    std::string out(ZSTD_compressBound(data.size()), '\0');
    const std::size_t size = ZSTD_compress(out.data(), out.size(), data.data(), data.size(), 3);
    // ZSTD_compress reports failure as a special size value, so the check has to come before that
    // value is used for the resize.
    EXPECT_FALSE(ZSTD_isError(size));
    out.resize(size);
    return out;
}

std::string Deflate(const std::string& data, int windowBits) {
    z_stream stream{};
    // Level 6 and memLevel 8 are zlib's usual defaults; only windowBits changes the wrapper.
    EXPECT_EQ(deflateInit2(&stream, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound is taken after deflateInit2 so it counts the chosen wrapper; the 32 spare bytes
    // add headroom so that a single Z_FINISH call has room to end the stream.
    std::string out(deflateBound(&stream, data.size()) + 32, '\0');
    // zlib's next_in is not const, but deflate only reads the input, so casting away const does
    // not change data.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // Z_STREAM_END from one call means all input was consumed and the trailer written; Z_OK would
    // mean output space ran out.
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // total_out is the compressed length, shorter than the buffer reserved above.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// 12 + 200 + 14 = 226 bytes; the run of 'x' makes every coding much shorter than the page, so a
// stored compressed body could not pass as the page.
const std::string kPage = "<html><body>" + std::string(200, 'x') + "</body></html>";

class CompressedTransferTest : public CVQProjectTest {
protected:
    // Logging goes to a file so tests can search its text; the server starts before the session
    // opens, and ASSERT here stops the test when either fails.
    void SetUp() override {
        doc.Log().SetPath(dir.File("project.log"));
        doc.Run().speedLevel = 10;
        options.noPacing = true;
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(inet.OpenSession(doc, false));
    }

    // Keeps the result's fields in members through TakeResult, so tests can inspect canRetry or
    // the stored path after a failed download as well as a good one.
    bool Fetch(const std::string& address, const std::string& localPath, bool resume = false) {
        const CVQDownloadResult result =
            inet.Download({.address = address, .localPath = localPath, .resume = resume}, doc);
        TakeResult(result);
        return result.ok;
    }
    // Serves body under path with the given Content-Encoding, whatever the request offered (a
    // type the server library does not compress again by itself).
    void Compressed(const std::string& path, std::string body, std::string coding,
                    std::string type = "application/octet-stream") {
        // Captures by value because body, coding and type are parameters that are gone by the time
        // the server calls the handler.
        server.Get(path, [=](const httplib::Request& req, httplib::Response& res) {
            CVQTestHttpServer::IgnoreRange(req);
            res.set_header("Content-Encoding", coding);
            res.set_content(body, type);
        });
    }
    // Reads the whole log again on each call, so it reflects every line written up to that moment.
    std::string Log() const { return ReadFile(dir.File("project.log")); }

    CVQTestHttpServer server;
    CVQInet inet;
    void TakeResult(const CVQDownloadResult& result) {
        address_ = result.address;
        local = result.localPath;
        resumed = result.incomplete;
        canRetry = result.canRetry;
        interrupted = result.interrupted;
        group = result.group;
        contentClass = result.contentClass;
    }

    std::string address_, local;
    bool resumed = false, canRetry = false, interrupted = false;
    int group = 0, contentClass = 0;
};

// The decoder alone, fed in small pieces as the network hands them over.
TEST(ContentDecoder, CodingsWholeAndCutStreams) {
    // 6 + 70000 + 7 = 70013 bytes, long enough for every coding to produce many 7-byte pieces.
    const std::string text = "<html>" + std::string(70000, 'w') + "</html>";
    struct Case {
        const char* coding;
        std::string body;
    } const cases[] = {
        {"gzip", Gzip(text)},
        {"x-gzip", Gzip(text)},
        {"gzip", Gzip(text.substr(0, 10)) + Gzip(text.substr(10))}, // two members
        {"deflate", Deflate(text, 15)},
        {"deflate", Deflate(text, -15)}, // without the zlib wrapper, as some servers send it
        {"br", Brotli(text)},
        {"zstd", Zstd(text)},
        {"ZSTD", Zstd(text.substr(0, 5)) + Zstd(text.substr(5))}, // two frames
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coding);
        // Three lengths per case: the whole stream, all but its last byte, and half. A body of 100
        // bytes is fed as 100, 99 and 50 bytes.
        for (const std::size_t cut : {c.body.size(), c.body.size() - 1, c.body.size() / 2}) {
            CVQContentDecoder decoder(c.coding);
            ASSERT_TRUE(decoder.Known());
            std::string decoded;
            // Seven-byte steps split headers, members and frames across calls; the last piece is
            // shorter, e.g. with cut 50 the piece at 49 has length 1.
            for (std::size_t at = 0; at < cut; at += 7) {
                const auto status =
                    decoder.Feed(c.body.data() + at, std::min<std::size_t>(7, cut - at),
                                 [&](const char* data, std::size_t length) {
                                     decoded.append(data, length);
                                     return true;
                                 });
                // A cut stream still returns kOk on each piece: truncation is not a Feed error and
                // shows only through Finished.
                ASSERT_EQ(status, CVQContentDecoder::kOk);
            }
            // Finished is true only for the full length; in the two-member gzip and two-frame zstd
            // cases this means decoding went on past the first part.
            EXPECT_EQ(decoder.Finished(), cut == c.body.size()) << cut;
            if (cut == c.body.size()) {
                EXPECT_EQ(decoded, text);
            }
        }
    }
    // A coding list, an unsupported coding, a near-miss name and an empty name are all unknown,
    // while "ZSTD" above shows the match ignores case.
    for (const char* unknown : {"compress", "gzip, br", "identity2", ""})
        EXPECT_FALSE(CVQContentDecoder(unknown).Known()) << unknown;
    // Bytes without a gzip header fail on the first Feed instead of being passed through.
    CVQContentDecoder garbage("gzip");
    EXPECT_EQ(garbage.Feed("not gzip", 8, [](const char*, std::size_t) { return true; }),
              CVQContentDecoder::kBroken);
}

TEST_F(CompressedTransferTest, EachOfferedCodingIsStoredDecoded) {
    struct Case {
        const char* coding;
        std::string body;
    } const cases[] = {
        {"gzip", Gzip(kPage)},
        {"br", Brotli(kPage)},
        {"zstd", Zstd(kPage)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coding);
        const std::string path = std::string("/") + c.coding + ".bin";
        Compressed(path, c.body, c.coding);
        // Clearing first leaves exactly the one request of this fetch to check.
        server.ClearRequests();
        ASSERT_TRUE(Fetch(server.Url(path), Save(c.coding + std::string(".bin"))));
        EXPECT_EQ(ReadFile(local), kPage);
        // For kPage that is 226, not the shorter compressed length the server sent.
        EXPECT_EQ(inet.Size(), kPage.size()); // the stored file's, not the network's
        EXPECT_EQ(inet.Disposition(), kDispTransferred);
        const auto requests = server.Requests();
        ASSERT_EQ(requests.size(), 1u);
        // deflate is offered too, though only three codings are served here.
        EXPECT_EQ(requests[0].Header("Accept-Encoding"), "gzip, deflate, br, zstd");
    }
}

// A continued file asks for no coding (a range of a compressed answer cannot follow the decoded
// bytes stored before); a server that compresses all the same is decoded, and its compressed
// range is not appended but the whole file fetched again.
TEST_F(CompressedTransferTest, UnaskedCompressionIsDecodedToo) {
    // A page compressed whatever the request said: the stored page is the page, not gzip bytes.
    CVQRawHttpServer raw([](const std::string&) {
        // A hand-written response, so Content-Encoding arrives whatever the request's
        // Accept-Encoding said.
        return CVQRawHttpServer::Reply(
            "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Encoding: gzip\r\n",
            Gzip(kPage));
    });
    ASSERT_TRUE(raw.Start());
    ASSERT_TRUE(Fetch(raw.Url("/page.html"), Save("page.html")));
    EXPECT_EQ(ReadFile(local), kPage);

    Compressed("/whole.bin", Gzip(kPage), "gzip");
    // The first 50 bytes stand for an earlier partial transfer; the handler ignores Range and
    // sends the whole page gzipped, so the stored file must end up as exactly the page.
    WriteFile(Save("whole.bin"), kPage.substr(0, 50));
    ASSERT_TRUE(Fetch(server.Url("/whole.bin"), Save("whole.bin"), true));
    EXPECT_EQ(ReadFile(local), kPage);
    EXPECT_EQ(server.Requests().back().Header("Accept-Encoding"), "identity");

    // Answers a Range request with a gzipped 206, and a request without Range with the plain page;
    // the file is only right if the client drops the 206 and asks again without Range.
    server.Get("/range.bin", [](const httplib::Request& req, httplib::Response& res) {
        if (req.has_header("Range")) {
            CVQTestHttpServer::IgnoreRange(req);
            res.status = 206;
            res.set_header("Content-Range", "bytes 50-99/100");
            res.set_header("Content-Encoding", "gzip");
            res.set_content(Gzip(kPage.substr(50)), "application/octet-stream");
            return;
        }
        res.set_content(kPage, "application/octet-stream");
    });
    WriteFile(Save("range.bin"), kPage.substr(0, 50));
    ASSERT_TRUE(Fetch(server.Url("/range.bin"), Save("range.bin"), true));
    EXPECT_EQ(ReadFile(local), kPage);
    // Two requests: the refused range, then the whole file.
    EXPECT_EQ(server.CountRequests("/range.bin"), 2u);
}

// An update cannot compare a compressed answer's length with the stored file: the server's time
// alone tells that the file is unchanged, and without one it is fetched again.
TEST_F(CompressedTransferTest, AnUnchangedCompressedFileIsKeptByItsTime) {
    const std::string stamp = "Sun, 06 Nov 1994 08:49:37 GMT";
    for (const bool withTime : {true, false}) {
        SCOPED_TRACE(withTime);
        const std::string path = withTime ? "/timed.bin" : "/untimed.bin";
        server.Get(path, [=](const httplib::Request&, httplib::Response& res) {
            res.set_header("Content-Encoding", "gzip");
            if (withTime)
                res.set_header("Last-Modified", stamp);
            res.set_content(Gzip("new contents"), "application/octet-stream");
        });
        WriteFile(Save("kept.bin"), "old contents");
        // The stored file gets the same time the server announces as Last-Modified, so a time
        // comparison finds it unchanged.
        ASSERT_TRUE(vq::SetFileModificationTime(Save("kept.bin"), *vq::ParseHttpDate(stamp)));
        const CVQDownloadResult result = inet.Download(
            {.address = server.Url(path), .localPath = Save("kept.bin"), .knownSize = 12}, doc);
        TakeResult(result);
        ASSERT_TRUE(result.ok);
        EXPECT_EQ(inet.Disposition(), withTime ? kDispDone : kDispTransferred);
        EXPECT_EQ(ReadFile(local), withTime ? "old contents" : "new contents");
    }
}

// A server set to send .gz files with "Content-Encoding: gzip": the archive is what is wanted,
// not its unpacked contents under the archive's name.
TEST_F(CompressedTransferTest, AGzipFileIsStoredAsItComes) {
    const std::string archive = Gzip(kPage);
    // The uppercase name checks that the archive extension is matched without regard to case.
    for (const char* name : {"a.tar.gz", "b.TGZ"}) {
        SCOPED_TRACE(name);
        Compressed(std::string("/") + name, archive, "gzip");
        // The query string checks that the archive name is taken from the path alone.
        ASSERT_TRUE(Fetch(server.Url(std::string("/") + name + "?v=1"), Save(name)));
        EXPECT_EQ(ReadFile(local), archive);
    }
}

TEST_F(CompressedTransferTest, ABombIsRefusedAndNothingStays) {
    // 16 MiB of zero bytes, which gzip squeezes into a small fraction of that size.
    const std::string bomb = Gzip(std::string(16 * 1024 * 1024, '\0'));
    // Makes sure the decoded size exceeds the allowed expansion: with a 20000-byte bomb and a
    // ratio of 200, 4000000 is below 16777216.
    ASSERT_LT(bomb.size() * CVQTransfer::kMaxExpansion, 16u * 1024 * 1024);
    Compressed("/bomb.bin", bomb, "gzip");
    EXPECT_FALSE(Fetch(server.Url("/bomb.bin"), Save("bomb.bin")));
    EXPECT_FALSE(canRetry);
    EXPECT_FALSE(resumed);
    EXPECT_EQ(inet.ErrorCode(), CURLE_FILESIZE_EXCEEDED);
    // The partly written file is removed, not left behind.
    EXPECT_FALSE(std::filesystem::exists(Save("bomb.bin")));
    EXPECT_NE(Log().find(" Error: the compressed answer of '" + server.Url("/bomb.bin") +
                         "' grew more than 200 times ("),
              std::string::npos)
        << Log();
    EXPECT_EQ(vq::ErrorCodeText(CURLE_FILESIZE_EXCEEDED),
              "The compressed content expands beyond reason");
}

// The size a compressed answer announces is the network's: the limit is held while the file
// arrives, and the stored file never grows past it.
TEST_F(CompressedTransferTest, SizeLimitsHoldForTheDecodedFile) {
    // limitMax switches the maximum on and maxSize sets it to 5000 bytes for zip files.
    doc.EditSettings([](CVQPrjSettings& s) {
        CVQFileExt* zip = vq::FindExt(*s.ExtList(vq::kGroupArchive), "zip");
        zip->limitMax = 1;
        zip->maxSize = 5000;
    });
    // 60000 decoded bytes pass the limit although the gzip on the wire is far smaller; the
    // 4000-byte file below stays under it.
    Compressed("/big.zip", Gzip(std::string(60000, 'z')), "gzip", "application/zip");
    Compressed("/small.zip", Gzip(std::string(4000, 'z')), "gzip", "application/zip");
    EXPECT_FALSE(Fetch(server.Url("/big.zip"), Save("big.zip")));
    EXPECT_EQ(inet.Disposition(), kDispRefused);
    EXPECT_EQ(inet.SkipReason(), kSkipTooBig);
    EXPECT_FALSE(canRetry);
    EXPECT_FALSE(std::filesystem::exists(Save("big.zip")));
    // 5000 bytes / 1024 = 4.88, printed as 4.9 KB.
    EXPECT_NE(Log().find(" File '" + server.Url("/big.zip") +
                         "' (size more than 4.9 KB) exceeds the limit"),
              std::string::npos)
        << Log();
    EXPECT_TRUE(Fetch(server.Url("/small.zip"), Save("small.zip")));
    EXPECT_EQ(ReadFile(local), std::string(4000, 'z'));
}

TEST_F(CompressedTransferTest, BrokenStreams) {
    // 100003 decoded bytes, so half of the compressed stream is plainly incomplete.
    const std::string packed = Gzip(std::string(100000, 'q') + "end");
    CVQRawHttpServer raw([&](const std::string& target) -> std::string {
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n"
                                 "Content-Encoding: gzip\r\n";
        // Content-Length promises the full stream, then the connection closes halfway: a network
        // failure.
        if (target == "/cut.html") // the connection ends before the announced length
            return head + "Content-Length: " + std::to_string(packed.size()) +
                   "\r\nConnection: close\r\n\r\n" + packed.substr(0, packed.size() / 2);
        // The HTTP answer is complete, but the gzip stream inside it stops halfway: a content
        // failure.
        if (target == "/short.html") // the stream itself ends early, the answer is whole
            return CVQRawHttpServer::Reply(head, packed.substr(0, packed.size() / 2));
        if (target == "/compress.html")
            return CVQRawHttpServer::Reply(
                "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Encoding: compress\r\n",
                "\x1f\x9d\x90"
                "abc");
        return CVQRawHttpServer::Reply(head, "this is not gzip at all"); // garbage
    });
    ASSERT_TRUE(raw.Start());

    EXPECT_FALSE(Fetch(raw.Url("/cut.html"), Save("cut.html")));
    // Only the network failure may be retried; the three decoding failures below may not.
    EXPECT_TRUE(canRetry); // the network failed: the next attempt may get it all

    for (const char* name : {"short.html", "garbage.html", "compress.html"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Fetch(raw.Url(std::string("/") + name), Save(name)));
        EXPECT_FALSE(canRetry);
        EXPECT_EQ(inet.ErrorCode(), CURLE_BAD_CONTENT_ENCODING);
        // No failure leaves a file, so a later run cannot take half-decoded bytes for the page.
        EXPECT_FALSE(std::filesystem::exists(Save(name)));
    }
    EXPECT_NE(Log().find(" Error ('The compressed content could not be decoded') - '" +
                         raw.Url("/garbage.html") + "'"),
              std::string::npos)
        << Log();
}

} // namespace
