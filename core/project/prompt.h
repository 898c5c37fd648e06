// A question that the control thread of a download puts to the user through the window.
#pragma once

#include <condition_variable>
#include <mutex>

class CVQStopSignal;

// A question put to the user from a thread that must not wait on the window's (the control
// thread of a download: the countdowns before the conversion and the export). The asking thread
// hands it to the window as a shared pointer and waits; the window shows it on its own thread and
// answers through Answer. The wait ends with the answer or with the stop request, whichever comes
// first, so that closing the project never waits for a dialog. The prompt refers to nothing of
// the project: the window may still hold it, withdrawn, after the project is gone.
class CVQPrompt {
public:
    CVQPrompt() = default;
    CVQPrompt(const CVQPrompt&) = delete;
    CVQPrompt& operator=(const CVQPrompt&) = delete;

    // The window's answer: true for OK or Yes (and for a countdown run to its end). The first
    // answer counts; an answer after the withdrawal is ignored.
    void Answer(bool goAhead);
    // The stop came first: the window closes the question without answering.
    bool Withdrawn() const;

    // The asking thread: waits for the answer; false when it was Cancel or No, or when the stop
    // came first (the question is then withdrawn).
    bool Wait(const CVQStopSignal& stop);

private:
    friend class CVQStopSignal;
    void Withdraw();

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    int m_answer = -1; // -1 none yet, 0 cancel, 1 go ahead
    bool m_withdrawn = false;
};
