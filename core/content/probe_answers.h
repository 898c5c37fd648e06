// The answers of the content-kind probes of one run: one request per address, however many
// links and workers meet it.
#pragma once

#include "core/content/link_processor.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <unordered_map>

class CVQProbeAnswers {
public:
    // The group (and in contentClass the content class) for address: the answer already given,
    // or the one another worker is asking for (waited for), or probe's own answer, kept.
    int Answer(const std::string& address, CVQDoc& doc, int& contentClass,
               const CVQContentProbe& probe);
    // A probe that asks through these answers; they must outlive it.
    CVQContentProbe Through(CVQContentProbe probe);

private:
    struct Entry {
        bool answered = false;
        int group = 0;
        int contentClass = 0;
    };
    void Publish(const std::string& key, int group, int contentClass);

    std::mutex m_lock; // a leaf: nothing else is taken under it
    std::condition_variable m_answered;
    std::unordered_map<std::string, Entry> m_entries; // by lookup key
};
