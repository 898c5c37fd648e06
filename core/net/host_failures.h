// Host names whose look-up failed during a run, shared by its workers: a later address on such a
// host fails at once with the same error instead of asking the resolver again (an offline copy
// with many off-site links would otherwise wait on the resolver for every one of them).
#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

class CVQHostFailures {
public:
    struct Failure {
        int curlCode = 0;
        std::string errorText;
    };

    // Host names are compared ignoring case.
    std::optional<Failure> Find(std::string_view host) const;
    void Remember(std::string_view host, Failure failure);
    // How many look-ups failed and were remembered: each host counts once.
    std::size_t Count() const;

private:
    mutable std::mutex m_lock; // a leaf: nothing else is taken under it
    std::unordered_map<std::string, Failure> m_failures;
};
