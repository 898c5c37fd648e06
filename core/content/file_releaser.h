// The old files of rewritten pages, let go on threads of their own. A page is rewritten into a
// new file that then takes its name, so that it is its old or its new text whole whatever stops
// the program; freeing the old file can cost the file system as much as the rewrite itself (a
// discard of its blocks per file on some disks). The rewriting threads hand the old file over
// still open, so that the new name does not free it, and go on.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

class CVQFileReleaser {
public:
    explicit CVQFileReleaser(int threads);
    // Waits until every file handed over is let go.
    ~CVQFileReleaser();
    CVQFileReleaser(const CVQFileReleaser&) = delete;
    CVQFileReleaser& operator=(const CVQFileReleaser&) = delete;

    // Takes over fd, an open file that lost its name; waits while many are held already.
    void Release(int fd);

private:
    void Work();

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<int> m_held;
    bool m_ending = false;
    std::vector<std::thread> m_threads;
};
