// One probe per address and run; a worker that meets an address being asked waits for that
// answer instead of asking the server again.
#include "core/content/probe_answers.h"

#include "core/address/address.h"

int CVQProbeAnswers::Answer(const std::string& address, CVQDoc& doc, int& contentClass,
                            const CVQContentProbe& probe) {
    const std::string key = vq::LookupKey(address);
    {
        std::unique_lock lock(m_lock);
        const auto [it, asking] = m_entries.try_emplace(key);
        if (!asking) {
            // The asking worker always answers: its request ends at the stop as any other.
            m_answered.wait(lock, [this, &key] { return m_entries.at(key).answered; });
            const Entry& entry = m_entries.at(key);
            contentClass = entry.contentClass;
            return entry.group;
        }
    }
    int group = 0;
    contentClass = 0;
    try {
        group = probe(address, doc, contentClass);
    } catch (...) {
        Publish(key, 0, 0);
        throw;
    }
    Publish(key, group, contentClass);
    return group;
}

void CVQProbeAnswers::Publish(const std::string& key, int group, int contentClass) {
    {
        const std::lock_guard lock(m_lock);
        Entry& entry = m_entries[key];
        entry = Entry{true, group, contentClass};
    }
    m_answered.notify_all();
}

CVQContentProbe CVQProbeAnswers::Through(CVQContentProbe probe) {
    return [this, probe = std::move(probe)](const std::string& address, CVQDoc& doc,
                                            int& contentClass) {
        return Answer(address, doc, contentClass, probe);
    };
}
