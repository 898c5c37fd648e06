// Interfaces from getifaddrs; the work-offline flag lives for the run of the program.
#include "core/net/connection_state.h"

#include <atomic>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace {

// Atomic, so each thread can read or set it without a lock; it starts false, so the run begins
// online.
std::atomic<bool> g_workOffline{false};

} // namespace

namespace vq {

// True only for a non-loopback interface that is up and running with an IPv4 or IPv6 address; a
// failed getifaddrs also gives false.
bool AnyInterfaceUp() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool up = false;
    // The loop stops at the first match.
    for (const ifaddrs* it = list; it && !up; it = it->ifa_next) {
        if (!it->ifa_addr || (it->ifa_flags & IFF_LOOPBACK) || !(it->ifa_flags & IFF_UP) ||
            !(it->ifa_flags & IFF_RUNNING))
            continue;
        const int family = it->ifa_addr->sa_family;
        up = family == AF_INET || family == AF_INET6;
    }
    // The list is freed once getifaddrs has succeeded, whatever the result.
    freeifaddrs(list);
    return up;
}

bool WorkOffline() {
    return g_workOffline.load();
}

void SetWorkOffline(bool offline) {
    g_workOffline.store(offline);
}

} // namespace vq
