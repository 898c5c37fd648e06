// A full disk for the tests: while it lives, writing a file beyond the limit fails as it does
// when the disk is full (EFBIG instead of a signal).
#pragma once

#include <cstddef>
#include <sys/resource.h>

class CVQFileSizeLimit {
public:
    explicit CVQFileSizeLimit(std::size_t bytes);
    ~CVQFileSizeLimit();
    CVQFileSizeLimit(const CVQFileSizeLimit&) = delete;
    CVQFileSizeLimit& operator=(const CVQFileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};
