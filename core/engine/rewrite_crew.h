// The threads that rewrite the files the conversion pass hands over. Each file is rewritten on
// its own, from its own bytes and the tree, so the files of a pass are independent: the copy is
// byte for byte the one a single thread makes, only sooner.
#pragma once

#include "core/content/file_releaser.h"
#include "core/content/parser.h"
#include "core/content/spare_file.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CVQDocNode;

class CVQRewriteCrew {
public:
    // Rewrites one node's file with the thread's own parser; false when it failed.
    using Rewrite = std::function<bool(CVQParser& parser, CVQDocNode& node)>;
    // Called on the rewriting thread once a node's file was rewritten.
    using Done = std::function<void(CVQDocNode& node)>;

    // With threads of 1 or less every file is rewritten at once by the caller of Add.
    CVQRewriteCrew(int threads, Rewrite rewrite, Done done);
    ~CVQRewriteCrew();
    CVQRewriteCrew(const CVQRewriteCrew&) = delete;
    CVQRewriteCrew& operator=(const CVQRewriteCrew&) = delete;

    // Hands a node over; waits while the threads are far behind.
    void Add(CVQDocNode& node);
    // Waits until every node handed over is done and the old files of its pages are let go;
    // the threads end and their spare files are removed.
    void Finish();
    // Nodes whose rewrite failed so far.
    std::size_t Failed() const { return m_failed; }

private:
    void Work();
    void RewriteOne(CVQParser& parser, CVQDocNode& node);

    Rewrite m_rewrite;
    Done m_done;
    std::mutex m_lock;
    std::condition_variable m_work; // a node waits, or the crew finishes
    std::condition_variable m_room; // the queue has room for the walk
    std::deque<CVQDocNode*> m_queue;
    std::size_t m_maxQueued = 0;
    int m_idle = 0;           // threads waiting for work
    bool m_walkWaits = false; // the walk waits for room
    bool m_finishing = false;
    std::vector<std::thread> m_threads;
    std::unique_ptr<CVQParser> m_ownParser; // without threads
    std::unique_ptr<CVQSpareFile> m_ownSpare;
    std::unique_ptr<CVQFileReleaser> m_releaser;
    std::atomic<std::size_t> m_failed{0};
};
