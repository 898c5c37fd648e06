// Answering a question, and withdrawing it at a stop.
#include "core/project/prompt.h"

#include "core/project/stop_signal.h"

void CVQPrompt::Answer(bool goAhead) {
    {
        std::lock_guard lock(m_lock);
        if (m_answer >= 0 || m_withdrawn)
            return;
        m_answer = goAhead ? 1 : 0;
    }
    m_wake.notify_all();
}

bool CVQPrompt::Withdrawn() const {
    std::lock_guard lock(m_lock);
    return m_withdrawn;
}

void CVQPrompt::Withdraw() {
    {
        std::lock_guard lock(m_lock);
        if (m_answer < 0)
            m_withdrawn = true;
    }
    m_wake.notify_all();
}

bool CVQPrompt::Wait(const CVQStopSignal& stop) {
    // Attached, a stop requested from now on withdraws the question; one requested before is
    // seen here.
    stop.Attach(this);
    if (stop.IsSet())
        Withdraw();
    bool goAhead = false;
    {
        std::unique_lock lock(m_lock);
        m_wake.wait(lock, [this] { return m_answer >= 0 || m_withdrawn; });
        goAhead = m_answer == 1;
    }
    stop.Detach(this);
    return goAhead && !stop.IsSet();
}
