// A project with privacy encryption in the window: closed, it is packed; opened with its password,
// every file comes back; a wrong password or Cancel changes nothing on disk.
#include "core/project/doc.h"
#include "core/project/project_lock.h"
#include "desktop/shell/dialogs/password_dlg.h"
#include "tests/shell/window_fixture.h"
#include "tests/support/http_test_server.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_files.h"

#include <QApplication>
#include <QInputDialog>
#include <filesystem>
#include <map>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class EncryptedProjectWindowTest : public CVQWindowFixture {
protected:
    EncryptedProjectWindowTest() {
        server.Content("/", "<a href=\"a.html\">a</a> <img src=\"logo.gif\">", "text/html");
        server.Content("/a.html", "<p>page a</p>", "text/html");
        server.Content("/logo.gif", vq::test::PseudoRandomBytes(50000, 3), "image/gif");
        server.Start();
    }

    // Every file below dir with its bytes (the registry's folder left out).
    std::map<std::string, std::string> Snapshot() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(dir.Path())) {
            const std::string path = entry.path().string();
            if (entry.is_regular_file() && path.find("/config/") == std::string::npos &&
                path.find("/data/") == std::string::npos)
                files[path.substr(dir.Path().size())] = vq::test::ReadFile(path);
        }
        return files;
    }

    // The open project packs its files when it closes, with the password "open sesame".
    CVQDoc* KeepPrivate() {
        CVQDoc* doc = Frame().Host().Doc();
        doc->EditSettings([](CVQPrjSettings& s) {
            s.encryptProjectFiles = 1;
            s.encryptDownloadedFiles = 1;
            s.privacyPassword = "open sesame";
        });
        doc->SetModified();
        return doc;
    }

    // The next "Enter Password" gets text typed, or Cancel.
    static void TypePassword(CVQModalAnswerer& answerer, std::optional<QString> text) {
        answerer.Handle([text](QWidget* modal) {
            auto* dialog = qobject_cast<QInputDialog*>(modal);
            ASSERT_TRUE(dialog);
            if (!text) {
                dialog->reject();
                return;
            }
            dialog->setTextValue(*text);
            dialog->accept();
        });
    }

    CVQTestHttpServer server;
};

TEST_F(EncryptedProjectWindowTest, OpenedWithItsPasswordItsFilesComeBackAndClosingPacksThem) {
    DownloadProject(server.Url("/"));
    const std::string project = dir.File("site.vqp");
    const std::string page = dir.File("save/a.html");
    ASSERT_TRUE(fs::exists(page));
    const std::string pageBytes = vq::test::ReadFile(page);
    CVQDoc* doc = KeepPrivate();
    const std::size_t nodes = doc->Tree().NodeCount();

    Commands().Trigger(VQCommand::kClose); // "AutoSave": saved without a question, then packed
    ASSERT_FALSE(Frame().Host().IsOpen());
    EXPECT_EQ(vq::test::ReadFile(project).substr(0, 2), "PK");
    EXPECT_TRUE(fs::exists(dir.File("site.vqz")));
    EXPECT_FALSE(fs::exists(page));
    const auto packed = Snapshot();

    // A wrong password gets one message that says so, Cancel none: no "not a valid project"
    // after either. A spare answer stays unused when no further message comes.
    {
        CVQModalAnswerer wrong;
        TypePassword(wrong, QString("guess"));
        wrong.Answer(QMessageBox::Ok);
        wrong.Answer(QMessageBox::Ok);
        EXPECT_FALSE(Frame().OpenProject(QString::fromStdString(project)));
        EXPECT_EQ(wrong.Texts().mid(1),
                  QStringList({"Failed to Decrypt Project files.\nThe password is not correct."}));
    }
    {
        CVQModalAnswerer cancel;
        TypePassword(cancel, std::nullopt);
        cancel.Answer(QMessageBox::Ok);
        EXPECT_FALSE(Frame().OpenProject(QString::fromStdString(project)));
        QApplication::processEvents();
        EXPECT_EQ(cancel.Texts().size(), 1) << cancel.Texts().join(" | ").toStdString();
    }
    EXPECT_FALSE(Frame().Host().IsOpen());
    EXPECT_TRUE(Snapshot() == packed) << "a wrong password or Cancel changed the files";

    CVQModalAnswerer answerer;
    TypePassword(answerer, QString("open sesame"));
    ASSERT_TRUE(Frame().OpenProject(QString::fromStdString(project)));
    ASSERT_TRUE(answerer.AllAnswered());
    EXPECT_EQ(vq::test::ReadFile(page), pageBytes);
    EXPECT_FALSE(fs::exists(dir.File("site.vqz")));
    EXPECT_EQ(Frame().Host().Doc()->Tree().NodeCount(), nodes);

    Commands().Trigger(VQCommand::kClose);
    EXPECT_EQ(vq::test::ReadFile(project).substr(0, 2), "PK");
    EXPECT_FALSE(fs::exists(page));
    EXPECT_TRUE(fs::exists(dir.File("site.vqz")));
}

// Another program (here the test, as a second process would) holds the project: the window
// neither packs nor unpacks it, says who holds it, and changes no file.
TEST_F(EncryptedProjectWindowTest, AProjectInUseElsewhereIsNeitherPackedNorUnpacked) {
    DownloadProject(server.Url("/"));
    const std::string project = dir.File("site.vqp");
    const std::string page = dir.File("save/a.html");
    KeepPrivate();
    const QString holder = QString("process %1: ").arg(::getpid());

    CVQProjectLock other;
    int pid = 0;
    std::string error;
    ASSERT_EQ(other.Acquire(project, pid, error), CVQProjectLock::VQResult::Acquired);
    const auto plain = Snapshot();
    {
        CVQModalAnswerer refused;
        refused.Answer(QMessageBox::Ok);
        Commands().Trigger(VQCommand::kClose);
        ASSERT_TRUE(refused.AllAnswered());
        EXPECT_TRUE(refused.Texts()[0].contains(holder)) << refused.Texts()[0].toStdString();
    }
    EXPECT_TRUE(Frame().Host().IsOpen());
    EXPECT_TRUE(Snapshot() == plain) << "the project was packed while another program held it";
    other.Release();

    Commands().Trigger(VQCommand::kClose);
    ASSERT_FALSE(Frame().Host().IsOpen());
    ASSERT_FALSE(fs::exists(page));
    ASSERT_EQ(other.Acquire(project, pid, error), CVQProjectLock::VQResult::Acquired);
    const auto packed = Snapshot();
    {
        CVQModalAnswerer refused;
        refused.Answer(QMessageBox::Ok); // no password is asked before the refusal
        EXPECT_FALSE(Frame().OpenProject(QString::fromStdString(project)));
        ASSERT_TRUE(refused.AllAnswered());
        EXPECT_TRUE(refused.Texts()[0].contains(holder)) << refused.Texts()[0].toStdString();
    }
    EXPECT_TRUE(Snapshot() == packed) << "the project was unpacked while another program held it";

    other.Release();

    // Opened, the project is the window's until it is closed and packed again.
    CVQModalAnswerer answerer;
    TypePassword(answerer, QString("open sesame"));
    ASSERT_TRUE(Frame().OpenProject(QString::fromStdString(project)));
    EXPECT_TRUE(fs::exists(page));
    EXPECT_EQ(other.Acquire(project, pid, error), CVQProjectLock::VQResult::Held);
    Commands().Trigger(VQCommand::kClose);
    EXPECT_FALSE(fs::exists(page));
    EXPECT_EQ(other.Acquire(project, pid, error), CVQProjectLock::VQResult::Acquired);
}

// "Enter Password" refuses what the terminal refuses, with a message, and asks again.
TEST_F(EncryptedProjectWindowTest, ThePasswordDialogRefusesWhatCannotBeAPassword) {
    Start();
    const struct {
        QString typed;
        QString message;
    } refused[] = {
        {"", "The password is empty or only blanks."},
        {" \t ", "The password is empty or only blanks."},
        {QString(1025, 'a'), "The password is longer than 1024 bytes."},
        {QString::fromUtf8("caf\u00e9"),
         "Password cannot have characters with ASCII code greater than 127."},
    };
    for (const auto& c : refused) {
        CVQModalAnswerer answerer;
        TypePassword(answerer, c.typed);
        answerer.Answer(QMessageBox::Ok);
        TypePassword(answerer, std::nullopt);
        EXPECT_EQ(vq::AskPassword(&Frame()), std::nullopt) << c.typed.toStdString();
        ASSERT_EQ(answerer.Texts().size(), 3);
        EXPECT_EQ(answerer.Texts()[1], c.message);
    }
    CVQModalAnswerer answerer;
    TypePassword(answerer, QString(1024, 'a'));
    EXPECT_EQ(vq::AskPassword(&Frame()), std::string(1024, 'a'));
}

} // namespace
