/*
 * Tests the project document: creating a project from the default template, saving and loading it
 * with backups and a decrypt hook, asking the user before closing a changed project, and deriving
 * log, report and local paths from the settings. FakeUser stands in for the user interface as the
 * document's observer. It records every message, question, wait text, recent file and log line,
 * and answers questions from a queue, giving No once the queue is empty. DocFixture builds a
 * document on options that point into a temporary directory, starts a new project and sets its
 * save folder, title and start address.
 */
#include "core/project/doc.h"
#include "core/project/project_file.h"
#include "core/project/project_template.h"
#include "tests/support/temp_dir.h"

#include <atomic>
#include <deque>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class FakeUser : public CVQDocObserver {
public:
    void ShowMessage(const std::string& text, VQIcon icon) override {
        messages.push_back(text);
        icons.push_back(icon);
    }
    // The last parameter is not used; answers come from the queue in order, and an empty queue
    // gives No.
    VQAnswer Ask(const std::string& text, bool withCancel, VQAnswer) override {
        questions.push_back(text);
        cancelOffered = withCancel;
        if (answers.empty())
            return VQAnswer::No;
        const VQAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    // Records the path the document proposes, replaces it only when chosen is set, and returns
    // false, a cancel, when cancelSave is set.
    bool ChooseSavePath(std::string& path) override {
        proposed = path;
        if (!chosen.empty())
            path = chosen;
        return !cancelSave;
    }
    void BeginWait(const std::string& text) override { waits.push_back(text); }
    void AddToRecentFiles(const std::string& path) override { recent.push_back(path); }
    void LogLine(const std::string& line) override { logLines.push_back(line); }

    std::vector<std::string> messages, questions, waits, recent, logLines;
    std::vector<VQIcon> icons;
    std::deque<VQAnswer> answers;
    bool cancelOffered = false;
    std::string proposed, chosen;
    bool cancelSave = false;
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct DocFixture : ::testing::Test {
    // The observer is set before NewProject so its messages reach FakeUser; with autoSave off,
    // closing a changed project asks instead of saving.
    DocFixture() {
        options.lastFilesDir = dir.File("downloads");
        options.autoSave = false;
        doc.SetObserver(&user);
        doc.NewProject();
        doc.EditSettings([&](CVQPrjSettings& s) {
            // The stored save folder ends in a slash, so later paths are built as that folder
            // followed by a name.
            s.projectDir = dir.File("save") + "/";
            s.title = "Site";
            s.startUrl = {"http://s.com/a/"};
        });
    }

    // A saved project with one page below the root.
    std::string SavedProject(const std::string& name) {
        // Fields not named in the designated initializer keep CVQNodeInit's defaults; the node is
        // then marked as downloaded.
        CVQDocNode* page =
            doc.Tree().AddNode(doc.Tree().Root(), CVQNodeInit{.address = "http://s.com/a/x.htm",
                                                              .localPath = dir.File("save/x.htm")});
        page->status = kStatusDownloaded;
        const std::string path = dir.File(name);
        // EXPECT, not ASSERT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(doc.Save(path));
        return path;
    }

    // doc is declared last, so options and user already exist when doc is built from options.
    CVQTempDir dir;
    CVQProgramOptions options;
    FakeUser user;
    CVQDoc doc{options};
};

TEST_F(DocFixture, NewProjectReadsTheDefaultTemplate) {
    options.useTemplFile = true;
    options.templFile = dir.File("default.vqt");
    // The line uses tabs and a CRLF ending; reading it sets 42 threads, and the new project is not
    // marked modified.
    std::ofstream(options.templFile, std::ios::binary) << "VQ_THREADS \t\t42\r\n";
    doc.NewProject();
    EXPECT_EQ(doc.Settings()->threads, 42);
    EXPECT_EQ(doc.Tree().Root()->Title(), "New Project");
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(user.messages.empty());

    // With the template gone, NewProject falls back to the default of 5 threads and shows one Stop
    // message naming the file.
    std::filesystem::remove(options.templFile);
    doc.NewProject();
    EXPECT_EQ(doc.Settings()->threads, 5);
    ASSERT_EQ(user.messages.size(), 1U);
    EXPECT_EQ(user.messages[0], "Cannot open the file '" + options.templFile + "'.");
    EXPECT_EQ(user.icons[0], VQIcon::Stop);
}

TEST_F(DocFixture, SaveAndLoad) {
    doc.EditSettings([](CVQPrjSettings& s) {
        s.threads = 9;
        s.trUpdate = 2; // the initial 3 would come back as 2
    });
    const std::string path = SavedProject("p.vqp");
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.PathName(), path);
    // A successful save also adds the path to the recent files list.
    EXPECT_EQ(user.recent.back(), path);

    CVQDoc other(options);
    other.SetObserver(&user);
    ASSERT_TRUE(other.Load(path));
    // A fresh document reads back equal settings; its log path follows the project file name, so
    // p.vqp gives p.log.
    EXPECT_EQ(*other.Settings(), *doc.Settings());
    EXPECT_EQ(other.PathName(), path);
    EXPECT_TRUE(other.IsValid());
    EXPECT_FALSE(other.IsModified());
    ASSERT_EQ(other.Tree().NodeCount(), 1U);
    EXPECT_EQ(other.Tree().Root()->firstChild.load()->LocalPath(), dir.File("save/x.htm"));
    EXPECT_EQ(other.LogPath(), dir.File("p.log"));
    EXPECT_TRUE(user.messages.empty());
}

// The file is written with no lock of the tree held: workers and views go on meanwhile. The
// moment the temporary file appears (told by inotify), the save is writing.
TEST_F(DocFixture, TheFileIsWrittenWithTheTreeAndQueueFree) {
    CVQDocTree& tree = doc.Tree();
    // 100000 nodes make the file large.
    for (int i = 0; i < 100000; ++i)
        tree.AddNode(tree.Root(), CVQNodeInit{.kind = kNodeFile,
                                              .address = "http://s.com/a/" + std::to_string(i)});
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, dir.Path().c_str(), IN_CREATE), 0);
    std::atomic<bool> treeFree{false};
    std::atomic<bool> queueFree{false};
    std::thread worker([&] {
        // The read blocks until the first file is created in the folder. The worker then only
        // tries each lock and releases it at once, so it never holds up the save.
        alignas(inotify_event) char events[4096];
        if (::read(watch, events, sizeof events) <= 0)
            return;
        // try_lock succeeds only when no other thread holds the lock at that moment.
        treeFree = doc.TreeLock().try_lock();
        if (treeFree)
            doc.TreeLock().unlock();
        queueFree = doc.QueueLock().try_lock();
        if (queueFree)
            doc.QueueLock().unlock();
    });
    // join comes after Save so that both flags are settled before they are checked.
    EXPECT_TRUE(doc.Save(dir.File("big.vqp")));
    worker.join();
    ::close(watch);
    EXPECT_TRUE(treeFree);
    EXPECT_TRUE(queueFree);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(DocFixture, FirstSaveProposesTheTitleInTheSaveDirectory) {
    // "/" and ":" become "_" while the space is kept, so "A/B: c" is proposed as "A_B_ c.vqp" in
    // the save folder.
    doc.EditSettings([&](CVQPrjSettings& s) { s.title = "A/B: c"; });
    ASSERT_TRUE(doc.Save());
    EXPECT_EQ(user.proposed, dir.File("save") + "/A_B_ c.vqp");
    EXPECT_TRUE(fs::exists(user.proposed));
    EXPECT_EQ(doc.PathName(), user.proposed);

    CVQDoc fresh(options);
    fresh.SetObserver(&user);
    fresh.EditSettings([&](CVQPrjSettings& s) { s.projectDir = dir.File("save") + "/"; });
    // A cancelled choice fails the save, and the document keeps no path.
    user.cancelSave = true;
    EXPECT_FALSE(fresh.Save());
    EXPECT_TRUE(fresh.PathName().empty());
}

TEST_F(DocFixture, RenamingTheProjectMovesItsLog) {
    const std::string path = SavedProject("p.vqp");
    std::ofstream(dir.File("p.log")) << "old log";
    // Saving under a new name moves the existing log from p.log to q.log with its contents
    // unchanged.
    ASSERT_TRUE(doc.Save(dir.File("q.vqp")));
    EXPECT_FALSE(fs::exists(dir.File("p.log")));
    EXPECT_EQ(ReadAll(dir.File("q.log")), "old log");
    EXPECT_EQ(doc.LogPath(), dir.File("q.log"));
    (void)path;
}

TEST_F(DocFixture, InvalidProjectOffersItsBackup) {
    const std::string path = SavedProject("p.vqp");
    doc.EditSettings([&](CVQPrjSettings& s) { s.title = "Second"; });
    // Saving over an existing project first keeps the previous version as p.vqb beside it.
    ASSERT_TRUE(doc.Save()); // the first version is now the backup
    ASSERT_TRUE(fs::exists(dir.File("p.vqb")));
    std::ofstream(path, std::ios::trunc) << "not a project at all";

    CVQDoc other(options);
    other.SetObserver(&user);
    // The queued Yes accepts the offer of the backup.
    user.answers = {VQAnswer::Yes};
    ASSERT_TRUE(other.Load(path));
    ASSERT_EQ(user.messages.size(), 1U);
    EXPECT_EQ(user.messages[0], "The file  '" + path + "' is not a valid Velloquin project.");
    ASSERT_EQ(user.questions.size(), 1U);
    EXPECT_EQ(user.questions[0], "Do you want to load the project backup copy?");
    // The backup holds the first version, so the title is "Site" again and not "Second".
    EXPECT_EQ(other.Settings()->title, "Site");
    EXPECT_EQ(other.PathName(), path);
    EXPECT_TRUE(CVQProjectFile::IsProjectFile(path)); // the backup was copied over it

    // Without the backup option nothing is offered.
    std::ofstream(path, std::ios::trunc) << "broken again";
    // options is shared by the documents built after this, so turning backups off applies to
    // third.
    options.backupProject = false;
    user.questions.clear();
    CVQDoc third(options);
    third.SetObserver(&user);
    EXPECT_FALSE(third.Load(path));
    EXPECT_FALSE(third.IsValid());
    EXPECT_TRUE(user.questions.empty());
}

TEST_F(DocFixture, UnattendedReadErrorLogsAndLoadsTheBackup) {
    const std::string path = SavedProject("p.vqp");
    ASSERT_TRUE(doc.Save());
    const std::string bytes = ReadAll(path);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << bytes.substr(0, 100); // cut in the tree

    CVQDoc other(options);
    other.SetObserver(&user);
    // With no user present, the read error goes to the log file and the backup is loaded with no
    // message or question.
    other.SetUserPresent(false);
    ASSERT_TRUE(other.Load(path));
    EXPECT_TRUE(user.messages.empty());
    EXPECT_TRUE(user.questions.empty());
    // The log line begins with a space and ends in CRLF.
    EXPECT_EQ(ReadAll(dir.File("p.log")), " Error reading file '" + path + "'\r\n");
    EXPECT_EQ(other.Tree().NodeCount(), 1U);
    // The backup was copied over the cut file, which has its saved bytes again.
    EXPECT_EQ(ReadAll(path), bytes);
}

TEST_F(DocFixture, EncryptedProjectGoesThroughTheDecryptHook) {
    const std::string plain = SavedProject("plain.vqp");
    const std::string path = dir.File("enc.vqp");
    // A file starting with the zip signature is not read as a project; without a hook the load
    // fails with the invalid-project message.
    std::ofstream(path) << "PK\x03\x04...";
    CVQDoc other(options);
    other.SetObserver(&user);
    EXPECT_FALSE(other.Load(path));
    ASSERT_EQ(user.messages.size(), 1U);
    EXPECT_EQ(user.messages[0], "The file  '" + path + "' is not a valid Velloquin project.");

    // The hook gets the path and puts the path of a plain project file in out, which is read
    // instead; PathName still reports the encrypted file.
    other.SetDecryptHook([&plain](const std::string&, std::string& out) {
        out = plain;
        return true;
    });
    ASSERT_TRUE(other.Load(path));
    EXPECT_EQ(other.PathName(), path);
    EXPECT_EQ(other.Tree().NodeCount(), 1U);
}

TEST_F(DocFixture, ClosingAChangedProject) {
    // An unchanged project closes without a question and reports success.
    EXPECT_TRUE(doc.SaveModified()); // unchanged: nothing asked
    EXPECT_TRUE(user.questions.empty());

    const std::string path = SavedProject("p.vqp");
    doc.Tree().AddPage(doc.Tree().Root());
    EXPECT_TRUE(doc.IsModified());

    // No closes without saving: the call succeeds, the project stays modified, and Cancel is not
    // offered by default.
    user.answers = {VQAnswer::No};
    EXPECT_TRUE(doc.SaveModified());
    ASSERT_EQ(user.questions.size(), 1U);
    EXPECT_EQ(user.questions[0], "The Project has been changed.\nDo you want to save it?");
    EXPECT_FALSE(user.cancelOffered);
    EXPECT_TRUE(doc.IsModified());

    user.answers = {VQAnswer::Cancel};
    // true offers Cancel, and choosing it returns false so the close stops.
    EXPECT_FALSE(doc.SaveModified(true));
    EXPECT_TRUE(user.cancelOffered);

    user.answers = {VQAnswer::Yes};
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_FALSE(doc.IsModified());

    // Unattended, or with the "AutoSave" option, it is saved without a question.
    doc.Tree().AddPage(doc.Tree().Root());
    doc.SetUserPresent(false);
    user.questions.clear();
    // With no user present, the project is saved without a question.
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_TRUE(user.questions.empty());
    EXPECT_FALSE(doc.IsModified());
    CVQDocTree tree;
    CVQPrjSettings s;
    ASSERT_EQ(CVQProjectFile(path).Read(s, tree), VQFileResult::Ok);
    // NodeCount leaves out the root (one page gave 1 above), so 3 is the first page and both pages
    // added later.
    EXPECT_EQ(tree.NodeCount(), 3U);
}

TEST_F(DocFixture, FailedSaveReportsAndKeepsTheChange) {
    // A folder at the target path makes writing fail.
    fs::create_directory(dir.File("taken.vqp"));
    doc.Tree().AddPage(doc.Tree().Root());
    EXPECT_FALSE(doc.Save(dir.File("taken.vqp")));
    ASSERT_EQ(user.messages.size(), 1U);
    EXPECT_EQ(user.messages[0], " Error writing file '" + dir.File("taken.vqp") + "'");
    EXPECT_TRUE(doc.IsModified());
    // A failed first save leaves the document without a path.
    EXPECT_TRUE(doc.PathName().empty());
}

TEST_F(DocFixture, AddressIndexThatCannotBeBuiltSwitchesFastParsingOff) {
    doc.RebuildAddressIndex();
    EXPECT_TRUE(doc.Tree().HasIndex());
    // The testing switch makes the index fail to build; the document then turns fastParse off, and
    // the setting is saved. A loaded copy therefore builds no index and finds addresses by walking
    // the tree.
    doc.Tree().SetIndexFailureForTesting(true);
    doc.RebuildAddressIndex();
    EXPECT_FALSE(doc.Tree().HasIndex());
    EXPECT_EQ(doc.Settings()->fastParse, 0);
    const std::string path = SavedProject("p.vqp");
    CVQDoc other(options);
    ASSERT_TRUE(other.Load(path));
    EXPECT_EQ(other.Settings()->fastParse, 0);
    other.RebuildAddressIndex(); // off: no index, lookups walk
    EXPECT_FALSE(other.Tree().HasIndex());
    EXPECT_NE(other.Tree().FindByAddress("http://s.com/a/x.htm"), nullptr);
}

TEST_F(DocFixture, LogAndReportPaths) {
    // The save folder is expanded before the paths derived from it are read.
    ASSERT_TRUE(doc.ExpandSaveDirectory(false));
    const std::string save = dir.File("save") + "/";
    EXPECT_EQ(doc.SaveDirInUse(), save);
    EXPECT_EQ(doc.LogPath(), save + "Site.log");
    // While the project has no path, the log and the report are named after the title in the save
    // folder.
    EXPECT_EQ(doc.ReportPath(), save + "_VQReport/Site_Report.htm");
    doc.EditSettings([&](CVQPrjSettings& s) { s.title = "../../evil"; });
    // Each "/" in the title becomes "_", so "../../evil" stays a plain name inside the report
    // folder.
    EXPECT_EQ(doc.ReportPath(), save + "_VQReport/.._.._evil_Report.htm");
    doc.SetPathName(dir.File("proj"));
    EXPECT_EQ(doc.LogPath(), dir.File("proj.log"));
    // Only an extension of the last component is replaced; the dot in the folder name "site.v1"
    // does not count.
    EXPECT_EQ(CVQDoc::BackupPath("/p/site.v1/proj"), "/p/site.v1/proj.vqb");
    EXPECT_EQ(CVQDoc::BackupPath("/p/proj.vqp"), "/p/proj.vqb");
}

TEST_F(DocFixture, MappingFollowsTheSettings) {
    ASSERT_TRUE(doc.ExpandSaveDirectory(false));
    doc.SetStartDirUrl("http://s.com/a/");
    // With dirStr 0 a page below the start folder maps straight into the save folder; with 1 the
    // host and the URL path become folders.
    EXPECT_EQ(doc.MapToLocalPath("http://s.com/a/p.htm", false, true).path,
              dir.File("save") + "/p.htm");
    doc.EditSettings([](CVQPrjSettings& s) { s.dirStr = 1; }); // based on URLs
    EXPECT_EQ(doc.MapToLocalPath("http://s.com/a/p.htm", false, true).path,
              dir.File("save") + "/s.com/a/p.htm");
    EXPECT_FALSE(doc.LinksNeedConversion());
    bool flag = false;
    doc.EditSettings([&](CVQPrjSettings& s) {
        s.dirStr = 0;
        s.keepQuery = 0;
    });
    // Dropping the query makes the local name differ from the link. When a flag is passed the
    // caller receives it and the document records nothing; without one, the document records that
    // links need conversion.
    doc.MapToLocalPath("http://s.com/a/p.asp?id=3", false, true, &flag);
    EXPECT_TRUE(flag);
    EXPECT_FALSE(doc.LinksNeedConversion()); // the caller took the flag
    doc.MapToLocalPath("http://s.com/a/p.asp?id=3", false, true);
    EXPECT_TRUE(doc.LinksNeedConversion());
}

// A project file without an extension in its own save folder: the server's files named like
// it, its lock files, its log or its backup are stored under other names and never deleted.
TEST_F(DocFixture, TheProjectsOwnFilesBesideTheCopyAreReserved) {
    ASSERT_TRUE(doc.ExpandSaveDirectory(false));
    doc.SetStartDirUrl("http://s.com/a/");
    doc.SetPathName(dir.File("save/proj"));
    const std::string save = dir.File("save") + "/";
    // Names that match the project's lock, log or backup file, in any case, get a trailing
    // underscore.
    for (const std::string name : {"proj.lock", "PROJ.log", "proj.vqb"})
        EXPECT_EQ(doc.MapToLocalPath("http://s.com/a/" + name, false, false).path,
                  save + name + "_");
    // The project file, names formed from it with ":" or an extension, and the report folder
    // belong to no copy folder; an ordinary page belongs to the save folder.
    for (const std::string name : {"proj", "proj:lock", "proj.lock", "_VQReport/x.htm"})
        EXPECT_EQ(doc.CopyFolderOf(save + name), "") << name;
    EXPECT_EQ(doc.CopyFolderOf(save + "proj.htm"), save);
}

TEST_F(DocFixture, DeletingABranchTouchesOnlyTheSaveDirectory) {
    ASSERT_TRUE(doc.ExpandSaveDirectory(false));
    const std::string inside = dir.File("save/in.htm");
    const std::string outside = dir.File("out.htm");
    std::ofstream(inside) << "x";
    std::ofstream(outside) << "x";
    CVQDocTree& tree = doc.Tree();
    // inside lies in the save folder and outside does not; the third node is a sibling that stays
    // in the tree.
    CVQDocNode* page = tree.AddNode(tree.Root(), CVQNodeInit{.localPath = inside});
    tree.AddNode(page, CVQNodeInit{.kind = kNodeFile, .localPath = outside});
    tree.AddNode(tree.Root(), CVQNodeInit{.kind = kNodeFile});

    tree.HoldNodes(); // a download runs: a worker may still be writing a file of the branch
    // The branch leaves the tree at once, but its file is deleted only when ReleaseNodes ends the
    // hold.
    EXPECT_TRUE(doc.DeleteBranch(page, true));
    EXPECT_EQ(tree.NodeCount(), 1U);
    EXPECT_TRUE(fs::exists(inside));
    tree.ReleaseNodes();
    EXPECT_FALSE(fs::exists(inside));
    // A file outside the save folder is never deleted.
    EXPECT_TRUE(fs::exists(outside));
    // The root cannot be deleted.
    EXPECT_FALSE(doc.DeleteBranch(tree.Root(), true));
}

} // namespace

namespace {

// The template is read into a new, modified project whose path is the template's path with .vqp in
// place of .vqt.
TEST_F(DocFixture, TemplateOpenedAsNewProjectOrOverTheCurrentOne) {
    const std::string templ = dir.File("site.vqt");
    std::ofstream(templ, std::ios::binary) << "VQ_START_URL \t\t\"http://t.com/\"\r\nVQ_TITLE "
                                              "\t\t\"From template\"\r\nVQ_THREADS \t\t7\r\n";
    ASSERT_TRUE(CVQTempl::OpenAsNewProject(doc, templ));
    EXPECT_EQ(doc.PathName(), dir.File("site.vqp"));
    EXPECT_EQ(doc.Settings()->threads, 7);
    EXPECT_EQ(doc.Tree().Root()->Title(), "From template");
    EXPECT_TRUE(doc.IsModified());

    doc.EditSettings([&](CVQPrjSettings& s) { s.threads = 3; });
    const std::string broken = dir.File("broken.vqt");
    // The second line makes the whole template fail.
    std::ofstream(broken, std::ios::binary) << "VQ_THREADS \t\t9\r\nVQ_FILE_EXT \t\t 3 1 \"x\"\r\n";
    // A template applies all or nothing, so the valid threads line before the broken one is not
    // kept.
    EXPECT_FALSE(CVQTempl::ApplyToProject(doc, broken));
    EXPECT_EQ(doc.Settings()->threads, 3) << "a failing template changes nothing";
    ASSERT_TRUE(CVQTempl::ApplyToProject(doc, templ));
    EXPECT_EQ(doc.Settings()->threads, 7);
}

} // namespace
