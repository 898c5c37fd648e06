// A mutex with its place in the project's lock order (the lock map beside CVQDoc). Debug builds
// check that a thread takes the project's locks only in that order, and let a method check that
// its caller holds a lock; release builds add nothing to a plain read-write lock.
//
// Readers that only look (the conversion pass's threads asking the tree for the node of each
// link) may share it; a writer waiting keeps new readers out, so that many readers never hold a
// writer off for long. A reader must not take it again while it holds it.
#pragma once

#include <atomic>
#include <pthread.h>
#include <thread>

// The places in the lock order, outermost first: a thread that holds a lock may take only locks
// of a later place.
enum class VQLockRank : int {
    kSave = 1,     // CVQDoc: one save at a time, from the snapshot to the renamed file
    kLink,         // CVQDoc: the parser's look-up-then-add of one tag's links
    kTree,         // CVQDocTree: adding, unlinking and freeing nodes, node texts
    kQueue,        // CVQDoc: the engine's choice of the next node
    kNodeQueue,    // CVQNodeQueue: its heap, fed under the tree or the queue lock
    kAddressIndex, // CVQDocTree: the address index
    kSettingsEdit, // CVQDoc: one edit of the settings record at a time
    kSettings,     // CVQDoc: the pointer to the current settings record
    kSaveDir,      // CVQDoc: the save directory in use
    kStartDir,     // CVQDoc: the starting directory URL and the path mapping built on it
    kProjectLock,  // CVQDoc: the holders of the project's lock file
    kLog,          // CVQDownloadLog: one entry at a time
    kReport,       // CVQDownloadReport: one row at a time
};

class CVQRankedMutex {
public:
    explicit CVQRankedMutex(VQLockRank rank);
    ~CVQRankedMutex();
    CVQRankedMutex(const CVQRankedMutex&) = delete;
    CVQRankedMutex& operator=(const CVQRankedMutex&) = delete;

    void lock();
    void unlock();
    bool try_lock();
    // Shared with other readers (std::shared_lock).
    void lock_shared();
    bool try_lock_shared(); // refused too while a writer waits
    void unlock_shared();

    // Debug builds: aborts unless the calling thread holds the lock.
    void AssertHeld() const;

private:
    pthread_rwlock_t m_mutex;
#ifndef NDEBUG
    void Ranked();
    void Unranked();
    void Taken();
    VQLockRank m_rank;
    std::atomic<std::thread::id> m_owner{};
#endif
};
