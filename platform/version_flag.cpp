/*
 * Answers a lone "--version" argument on standard output and tells the caller whether it did.
 */
#include "platform/version_flag.h"

#include <cstdio>
#include <cstring>

namespace vq {

bool PrintsVersion(int argc, char** argv, const char* program, const char* version) {
    if (argc != 2 || std::strcmp(argv[1], "--version") != 0)
        return false;
    std::printf("%s %s\n", program, version);
    return true;
}

} // namespace vq
