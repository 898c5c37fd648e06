// The key derivation of AES-encrypted ZIP entries (see zip_key_derivation.cpp).
#pragma once

// While one lives on a thread, the keys derived there are remembered and derived again from
// memory: writing an archive and reading every entry back then derives each entry's keys once.
// The remembered keys are wiped when it ends.
class CVQZipKeyMemory {
public:
    CVQZipKeyMemory();
    ~CVQZipKeyMemory();
    CVQZipKeyMemory(const CVQZipKeyMemory&) = delete;
    CVQZipKeyMemory& operator=(const CVQZipKeyMemory&) = delete;
};
