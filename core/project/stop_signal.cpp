// Setting the stop request and waiting on it.
#include "core/project/stop_signal.h"

#include "core/project/prompt.h"

#include <algorithm>

void CVQStopSignal::Set() {
    {
        // Set under the lock: a wait between its test and its sleep is not missed. A prompt is
        // withdrawn under it too: its asker detaches it (under this lock) before it may go.
        std::lock_guard lock(m_lock);
        m_set = true;
        for (CVQPrompt* prompt : m_prompts)
            prompt->Withdraw();
    }
    m_wake.notify_all();
}

bool CVQStopSignal::Sleep(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_lock);
    return !m_wake.wait_for(lock, timeout, [this] { return IsSet(); });
}

void CVQStopSignal::Wake() const {
    { std::lock_guard lock(m_lock); }
    m_wake.notify_all();
}

void CVQStopSignal::Attach(CVQPrompt* prompt) const {
    std::lock_guard lock(m_lock);
    m_prompts.push_back(prompt);
}

void CVQStopSignal::Detach(CVQPrompt* prompt) const {
    std::lock_guard lock(m_lock);
    m_prompts.erase(std::remove(m_prompts.begin(), m_prompts.end(), prompt), m_prompts.end());
}
