// The workers' turns at reading pages. Reading a page keeps a processor busy (the parse, the
// tree's look-ups under the link lock, the rewritten page): with more readers than processors
// they only queue at the link lock and switch threads, and 20 connections copy slower than 5.
// Transfers are not held back: a worker waits for a turn between its page's arrival and its
// reading, and leaves its turn while it asks a server what an address holds.
#pragma once

#include <atomic>

class CVQStopSignal;

class CVQParseTurns {
public:
    // turns 0: as many as the machine has processors.
    CVQParseTurns(int turns, const CVQStopSignal& stop);

    // Waits for a free turn; false, holding none, when the stop was requested meanwhile.
    bool Enter();
    void Leave();

private:
    bool TryTake();

    const CVQStopSignal& m_stop;
    std::atomic<int> m_free;
    std::atomic<int> m_sleeping{0}; // workers in Enter's wait
};
