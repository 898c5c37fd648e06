// One download per project: the lock file beside the project, its holder named, and the lock
// gone with the process that held it.
#include "core/project/doc.h"
#include "core/project/download_lock_hold.h"
#include "core/project/project_lock.h"
#include "tests/support/temp_dir.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Two lock objects in one process contend for one project, so the second gets Held and the holder
// it reports is this test's own process id.
TEST(ProjectLock, OneHolderNamedByItsProcess) {
    CVQTempDir dir;
    const std::string project = dir.File("site.vqp");
    CVQProjectLock first, second;
    int holder = -1;
    std::string error;
    ASSERT_EQ(first.Acquire(project, holder, error), CVQProjectLock::VQResult::Acquired) << error;
    EXPECT_TRUE(fs::exists(CVQProjectLock::PathFor(project)));
    EXPECT_EQ(second.Acquire(project, holder, error), CVQProjectLock::VQResult::Held);
    EXPECT_EQ(holder, ::getpid());

    // Release must delete the lock file beside the project, or the next Acquire by the other
    // object could not report Acquired.
    first.Release();
    EXPECT_FALSE(fs::exists(CVQProjectLock::PathFor(project)));
    EXPECT_EQ(second.Acquire(project, holder, error), CVQProjectLock::VQResult::Acquired);

    // A lock file left behind without its lock holds nothing.
    second.Release();
    // A file that names some process id but has no lock behind it does not count as held, so
    // Acquire takes it over.
    std::ofstream(CVQProjectLock::PathFor(project)) << "99999\n";
    EXPECT_EQ(first.Acquire(project, holder, error), CVQProjectLock::VQResult::Acquired);
}

// The child reports over the pipe whether it got the lock, then blocks in pause so it keeps the
// lock until it is killed. The parent must see Held with the child's id, kill and reap the child,
// and then acquire the lock.
TEST(ProjectLock, GoesWithAKilledProcess) {
    CVQTempDir dir;
    const std::string project = dir.File("site.vqp");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CVQProjectLock lock;
        int holder = 0;
        std::string error;
        const bool ok = lock.Acquire(project, holder, error) == CVQProjectLock::VQResult::Acquired;
        [[maybe_unused]] const ssize_t n = ::write(ready[1], ok ? "1" : "0", 1);
        ::pause();
        ::_exit(0);
    }
    char ok = 0;
    // Reading one byte blocks until the child has tried to acquire, so the parent never checks
    // before the child's Acquire has run.
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, '1');
    CVQProjectLock lock;
    int holder = 0;
    std::string error;
    EXPECT_EQ(lock.Acquire(project, holder, error), CVQProjectLock::VQResult::Held);
    EXPECT_EQ(holder, child);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // The child called no Release, yet once it is reaped the lock must be free again.
    EXPECT_EQ(lock.Acquire(project, holder, error), CVQProjectLock::VQResult::Acquired);
    ::close(ready[0]);
    ::close(ready[1]);
}

// Two projects open on one file: the second download is refused with the holder's name; the
// holds of one project nest.
TEST(ProjectLock, TheSecondProjectOnAFileIsRefused) {
    CVQTempDir dir;
    CVQProgramOptions options;
    CVQDoc a(options), b(options);
    a.NewProject();
    ASSERT_TRUE(a.Save(dir.File("site.vqp")));
    ASSERT_TRUE(b.Load(dir.File("site.vqp")));
    {
        // A hold takes the project's lock when it is built, and holds on one document nest: a
        // second hold on the same document while the outer one lives still reports Held.
        CVQDownloadLockHold outer(a);
        ASSERT_TRUE(outer.Held());
        {
            CVQDownloadLockHold inner(a);
            EXPECT_TRUE(inner.Held());
        }
        // b is a separate document on the same file, so its hold is refused, and the refusal text
        // must give the holder's process id and program name in the form written here.
        CVQDownloadLockHold other(b);
        EXPECT_FALSE(other.Held());
        EXPECT_NE(
            other.Refusal().find("(process " + std::to_string(::getpid()) + ": project_tests"),
            std::string::npos)
            << other.Refusal();
    }
    // outer and inner ended with the block, so the lock is free for b.
    CVQDownloadLockHold after(b);
    EXPECT_TRUE(after.Held());
}

} // namespace
