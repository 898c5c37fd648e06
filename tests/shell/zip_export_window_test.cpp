// "Export Project" of the ZIP kind, chosen in the wizard: the archive on disk opens with other
// tools, a password keeps it shut, and Cancel leaves nothing half-written.
#include "core/project/doc.h"
#include "desktop/shell/export/export_wizard.h"
#include "platform/zip_archive.h"
#include "platform/zip_file_header.h"
#include "tests/shell/window_fixture.h"
#include "tests/support/http_test_server.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/test_files.h"

#include <QDir>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <cstdlib>
#include <random>

namespace {

class ZipExportWindowTest : public CVQWindowFixture {
protected:
    ZipExportWindowTest() {
        server.Content("/", "<a href=\"a.html\">a</a> <a href=\"big.bin\">b</a>", "text/html");
        server.Content("/a.html", "<p>page a</p>", "text/html");
        // Enough bytes that do not compress for the archive to take a moment: Cancel can catch it.
        std::string noise(24 << 20, '\0');
        std::mt19937 random(7);
        for (char& c : noise)
            c = static_cast<char>(random());
        server.Content("/big.bin", noise, "application/octet-stream");
        server.Start();
    }

    void OpenDownloadedProject() {
        DownloadProject(server.Url("/"));
        ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(dir.File("save/a.html"))));
    }

    // Walks the wizard to the archive's page and fills it: the archive's name and the password
    // typed twice.
    static void Fill(QWidget* modal, const std::string& archive, const QString& password,
                     const QString& confirmation) {
        auto* wizard = qobject_cast<CVQExportWizard*>(modal);
        ASSERT_TRUE(wizard);
        while (wizard->Page() != CVQExportWizard::VQPage::kFolder) {
            if (wizard->Page() == CVQExportWizard::VQPage::kKind)
                Button(wizard, "Put files into")->click();
            wizard->Next();
        }
        wizard->findChild<QLineEdit*>("exportFolder")->setText(QString::fromStdString(archive));
        QList<QLineEdit*> secrets;
        for (QLineEdit* edit : wizard->findChildren<QLineEdit*>())
            if (edit->echoMode() == QLineEdit::Password)
                secrets << edit;
        ASSERT_EQ(secrets.size(), 2);
        secrets[0]->setText(password);
        secrets[1]->setText(confirmation);
    }

    // Next past the archive's page (its password checked), then Finish when it went on.
    static void Finish(QWidget* modal) {
        auto* wizard = static_cast<CVQExportWizard*>(modal);
        wizard->Next();
        if (wizard->Page() == CVQExportWizard::VQPage::kFinish)
            wizard->FinishButton()->click();
    }

    // What Python's zipfile makes of the archive: its names, or the error.
    static std::string PythonReads(const std::string& archive) {
        const std::string out = archive + ".python";
        const std::string command =
            "python3 -c \"import sys, zipfile\n"
            "try:\n"
            "    z = zipfile.ZipFile(sys.argv[1])\n"
            "    bad = z.testzip()\n"
            "    print('bad ' + bad if bad else ' '.join(sorted(z.namelist())))\n"
            "except Exception as e:\n"
            "    print('error', type(e).__name__)\" '" +
            archive + "' > '" + out + "' 2>&1";
        std::system(command.c_str());
        std::string text = vq::test::ReadFile(out);
        std::remove(out.c_str());
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }

    CVQTestHttpServer server;
};

TEST_F(ZipExportWindowTest, TheArchiveOpensElsewhereAndAPasswordKeepsItShut) {
    OpenDownloadedProject();
    CVQModalAnswerer answerer;
    const std::string plain = dir.File("out/site.zip"); // its folder does not exist yet
    answerer.Handle([&](QWidget* modal) {
        Fill(modal, plain, "", "");
        Finish(modal);
    });
    Commands().Trigger(VQCommand::kExport);
    ASSERT_TRUE(answerer.AllAnswered());
    EXPECT_EQ(PythonReads(plain), "save/a.html save/big.bin save/default.htm site.log site.vqp");
    EXPECT_EQ(std::system(("unzip -tqq '" + plain + "'").c_str()), 0);
    EXPECT_TRUE(Frame().statusBar()->currentMessage().contains("site.zip"));
    // The choice is the project's export setting now.
    EXPECT_EQ(Frame().Host().Doc()->Settings()->copyPrTo, 4);
    EXPECT_EQ(Frame().Host().Doc()->Settings()->copyPrDirName, plain);

    const std::string shut = dir.File("shut.zip");
    answerer.Handle([&](QWidget* modal) {
        Fill(modal, shut, "s3cret", "S3cret"); // the confirmation differs: asked again
        // After this handler returns: the refusal is a window of its own to answer.
        QTimer::singleShot(0, modal, [modal] { Finish(modal); });
    });
    answerer.Answer(QMessageBox::Ok);
    answerer.Handle([&](QWidget* modal) {
        Fill(modal, shut, "s3cret", "s3cret");
        Finish(modal);
    });
    Commands().Trigger(VQCommand::kExport);
    ASSERT_TRUE(answerer.AllAnswered());
    EXPECT_TRUE(answerer.Texts().contains("Failed to confirm the Password."));
    EXPECT_EQ(PythonReads(shut).rfind("error", 0), 0u) << PythonReads(shut);

    CZipArchive archive;
    ASSERT_TRUE(archive.Open(shut, CZipArchive::kOpenExisting));
    const int page = archive.FindFile("save/a.html");
    ASSERT_GE(page, 0);
    CZipFileHeader header;
    ASSERT_TRUE(archive.GetFileInfo(header, page));
    EXPECT_TRUE(header.IsEncrypted());
    EXPECT_FALSE(archive.TestFile(page)); // no password
    archive.SetPassword("s3cret");
    EXPECT_TRUE(archive.TestFile(page));
}

TEST_F(ZipExportWindowTest, CancelLeavesNoArchiveBehind) {
    OpenDownloadedProject();
    CVQModalAnswerer answerer;
    const std::string target = dir.File("cancelled.zip");
    answerer.Handle([&](QWidget* modal) {
        Fill(modal, target, "", "");
        Finish(modal);
    });
    bool progressShown = false;
    answerer.Handle([&](QWidget* modal) {
        auto* progress = qobject_cast<QProgressDialog*>(modal);
        progressShown = progress != nullptr;
        if (progress)
            Button(progress, "Cancel")->click();
    });
    Commands().Trigger(VQCommand::kExport);
    ASSERT_TRUE(progressShown);
    EXPECT_EQ(Frame().statusBar()->currentMessage(),
              "The export was cancelled; no archive was written.");
    const QStringList left =
        QDir(QString::fromStdString(dir.Path())).entryList({"cancelled*"}, QDir::AllEntries);
    EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
}

} // namespace
