// The run's memory of failed host look-ups.
#include "core/net/host_failures.h"

#include "core/address/text_util.h"

std::optional<CVQHostFailures::Failure> CVQHostFailures::Find(std::string_view host) const {
    // The key is lowercased, so "Example.COM" and "example.com" share one entry. The failure is
    // returned as a copy taken under the lock.
    const std::string key = vq::ToLowerAscii(host);
    std::lock_guard lock(m_lock);
    const auto found = m_failures.find(key);
    if (found == m_failures.end())
        return std::nullopt;
    return found->second;
}

void CVQHostFailures::Remember(std::string_view host, Failure failure) {
    std::string key = vq::ToLowerAscii(host);
    std::lock_guard lock(m_lock);
    // emplace keeps the first failure remembered for a host; a later one for the same host leaves
    // it unchanged.
    m_failures.emplace(std::move(key), std::move(failure));
}

std::size_t CVQHostFailures::Count() const {
    std::lock_guard lock(m_lock);
    return m_failures.size();
}
