// The upload to the handheld app against a loopback stand-in of the app: the check, the
// requests byte for byte, and an app that refuses, hangs up or answers slowly.
#include "core/export/app_upload.h"
#include "core/export/export_job.h"
#include "core/export/export_steps.h"
#include "core/export/upload_request.h"
#include "tests/export/export_fixture.h"
#include "tests/support/handheld_app_server.h"
#include "tests/support/test_files.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Stores three files in a saved project, then deletes gone.htm from the site folder, so uploads
// must skip a stored file that is no longer on disk. The picture's name has a space, and its 12
// bytes hold CR LF, "--" and a zero byte.
struct AppUpload : ::testing::Test, CVQExportFixture {
    AppUpload() {
        AddStored("index.htm", "<html>front</html>");
        AddStored("gone.htm", "deleted after the download");
        AddStored("img/a b.gif", std::string("GIF89a\r\n--\0x", 12));
        SaveProject();
        fs::remove(site + "gone.htm");
        EXPECT_TRUE(app.Start());
        // The 3-second timeout stays above the 400 ms delay used below.
        doc.EditSettings([&](CVQPrjSettings& s) { s.timeout = 3; });
    }

    // Only the kind and the app's /upload address are set; every other field keeps its default.
    CVQExportRequest Request() const {
        CVQExportRequest request;
        request.kind = kExportToApp;
        request.appAddress = app.Url("/upload");
        return request;
    }

    // Keeps POST requests only, dropping requests of any other method.
    std::vector<CVQAppRequest> Posts() const {
        std::vector<CVQAppRequest> posts;
        for (const CVQAppRequest& r : app.Requests())
            if (r.method == "POST")
                posts.push_back(r);
        return posts;
    }

    CVQHandheldAppServer app;
};

TEST_F(AppUpload, TheCheckReadsTheStatusPageBelowTheAddress) {
    // status.html is appended whether or not the address ends with a slash.
    EXPECT_EQ(CVQAppUpload::StatusAddress("http://10.0.0.2:8080"),
              "http://10.0.0.2:8080/status.html");
    EXPECT_EQ(CVQAppUpload::StatusAddress("http://10.0.0.2:8080/"),
              "http://10.0.0.2:8080/status.html");
    EXPECT_EQ(CVQAppUpload::Check(doc, app.Url("")), VQAppCheck::kAccepts);
    // "YES" is accepted like "yes". "no", or false as the second argument, gives kTooOld; a
    // stopped app gives kUnreachable.
    app.SetUploadsValue("YES");
    EXPECT_EQ(CVQAppUpload::Check(doc, app.Url("/")), VQAppCheck::kAccepts);
    app.SetUploadsValue("no");
    EXPECT_EQ(CVQAppUpload::Check(doc, app.Url("/")), VQAppCheck::kTooOld);
    app.SetUploadsValue("yes", false);
    EXPECT_EQ(CVQAppUpload::Check(doc, app.Url("/")), VQAppCheck::kTooOld);
    app.Stop();
    EXPECT_EQ(CVQAppUpload::Check(doc, app.Url("/")), VQAppCheck::kUnreachable);
}

TEST_F(AppUpload, EveryExistingFileGoesInOneRequestMarkedWithTheProjectAndItsId) {
    ASSERT_TRUE(CVQExportJob::Run(doc, Request()));
    EXPECT_TRUE(app.Faults().empty());
    EXPECT_EQ(app.Files(), (std::map<std::string, std::string>{
                               {"index.htm", "<html>front</html>"},
                               {"img\\a b.gif", std::string("GIF89a\r\n--\0x", 12)}}));
    const std::vector<CVQAppRequest> posts = Posts();
    // Two posts for the two files still on disk; gone.htm is never sent. Names reach the app with
    // a backslash separator.
    ASSERT_EQ(posts.size(), 2u);
    // The id must be set after the upload, and the next run reuses it.
    const std::string id = doc.Settings()->appSyncId;
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(posts[0].target, "/upload");
    // Only the first post of a run carries starting_file=yes.
    EXPECT_EQ(CVQHandheldAppServer::Header(posts[0], "Velloquin-Info"),
              "project; title=News; project_sync_id=" + id + "; starting_file=yes");
    EXPECT_EQ(CVQHandheldAppServer::Header(posts[1], "Velloquin-Info"),
              "project; title=News; project_sync_id=" + id + "; starting_file=no");
    EXPECT_EQ(CVQHandheldAppServer::Header(posts[0], "Accept"), "*/*");
    EXPECT_EQ(CVQHandheldAppServer::Header(posts[0], "Content-Type")
                  .rfind("multipart/form-data; boundary=--VQ-MULTIPARTS-FORM-DATA-", 0),
              0u);

    // The same project again: the same id.
    ASSERT_TRUE(CVQExportJob::Run(doc, Request()));
    EXPECT_EQ(CVQHandheldAppServer::Header(Posts()[2], "Velloquin-Info"),
              "project; title=News; project_sync_id=" + id + "; starting_file=yes");
}

TEST_F(AppUpload, ARequestIsExactlyTheAnnouncedBytes) {
    CVQUploadFile file;
    file.title = "News";
    file.syncId = "12345";
    file.relativeName = "News\\index.htm";
    file.contentType = "text/html";
    file.bytes = "<p>";
    file.first = true;
    // In the body, the given boundary gets two more leading dashes and, on the closing line, two
    // trailing ones.
    const CVQUploadRequest request(file, "--VQ-MULTIPARTS-FORM-DATA-7");
    EXPECT_EQ(request.Body(),
              "----VQ-MULTIPARTS-FORM-DATA-7\r\n"
              "Content-Disposition: form-data; name=\"file_name\"; filename=\"News\\index.htm\"\r\n"
              "Content-Type: text/html\r\n\r\n"
              "<p>\r\n----VQ-MULTIPARTS-FORM-DATA-7--\r\n");
    // 173 is the body's size in bytes: 31 for the boundary line, 77 for Content-Disposition, 27
    // for Content-Type and the blank line, 5 for "<p>" with CRLF, and 33 for the closing line.
    EXPECT_EQ(request.Headers(),
              (std::vector<std::string>{
                  "Accept: */*",
                  "Velloquin-Info: project; title=News; project_sync_id=12345; starting_file=yes",
                  "Content-Type: multipart/form-data; boundary=--VQ-MULTIPARTS-FORM-DATA-7",
                  "Content-Length: 173"}));
}

// The title holds CR LF, a semicolon and quotes. The expected header shows them percent-encoded as
// %0D%0A, %3B and %22, so no new header line appears. A file name with the same characters arrives
// under its encoded name.
TEST_F(AppUpload, ATitleOrFileNameCannotAddAHeaderOrAFormField) {
    doc.EditSettings(
        [](CVQPrjSettings& s) { s.title = "Evil\r\nX-Injected: 1\r\n; starting_file=yes \"q\""; });
    AddStored("a\"; name=\"extra\r\n\r\nfield.htm", "x");
    ASSERT_TRUE(CVQExportJob::Run(doc, Request()));
    EXPECT_TRUE(app.Faults().empty()) << app.Faults().front();
    for (const CVQAppRequest& post : Posts()) {
        EXPECT_TRUE(CVQHandheldAppServer::Header(post, "X-Injected").empty());
        // The head's newline count minus two, for the request line and the empty line that ends
        // the head, must equal the number of parsed header lines.
        EXPECT_EQ(post.headerLines.size(),
                  std::count(post.head.begin(), post.head.end(), '\n') - 2);
        const std::string info = CVQHandheldAppServer::Header(post, "Velloquin-Info");
        EXPECT_EQ(info.rfind("project; title=Evil%0D%0AX-Injected: 1%0D%0A%3B starting_file=yes "
                             "%22q%22; project_sync_id=",
                             0),
                  0u)
            << info;
    }
    EXPECT_EQ(app.Files().count("a%22; name=%22extra%0D%0A%0D%0Afield.htm"), 1u);
}

TEST_F(AppUpload, ARefusedOrDroppedFileIsNamedTheRestStillGoesAndARunAgainCompletes) {
    // Indexes count posts from 0: the first upload is answered 201 and the connection drops on the
    // second. more.htm still arrives, and 201 is reported as an error.
    app.RefuseUpload(0, 201);
    app.HangUpAt(1);
    AddStored("more.htm", "more");
    EXPECT_FALSE(CVQExportJob::Run(doc, Request()));
    const std::string log = vq::test::ReadFile(doc.Log().Path());
    EXPECT_NE(log.find("Error uploading file '" + site + "index.htm' (HTTP code: 201)"),
              std::string::npos);
    EXPECT_NE(log.find("Error uploading file '" + site + "img/a b.gif'"), std::string::npos);
    EXPECT_EQ(app.Files().count("more.htm"), 1u);
    EXPECT_EQ(user.messages.back(), "Failed to copy downloaded files to iPhone.");

    // A second run succeeds and leaves all three files in the app.
    ASSERT_TRUE(CVQExportJob::Run(doc, Request()));
    EXPECT_EQ(app.Files().size(), 3u);
}

TEST_F(AppUpload, ASlowAppIsWaitedForAndNoAnswersEndTheUploadAtOnce) {
    // A 400 ms delay per answer stays within the timeout, so both files arrive.
    app.SetDelayMs(400);
    ASSERT_TRUE(CVQExportJob::Run(doc, Request()));
    EXPECT_EQ(app.Files().size(), 2u);

    // Answers No to every question, so a refused file ends the job.
    struct No : CVQExportUser {
        VQAnswer Ask(const std::string&, bool, VQAnswer) override { return VQAnswer::No; }
    } no;
    doc.SetObserver(&no);
    app.SetDelayMs(0);
    app.RefuseUpload(2, 500);
    EXPECT_FALSE(CVQExportJob::Run(doc, Request()));
    // Two posts from the first run plus the refused third; after the No, nothing else is sent.
    EXPECT_EQ(Posts().size(), 3u); // nothing after the refused file
}

} // namespace
