// A version file from the maker's site (or whoever answers in its place) read without harm.
#include "desktop/model/version.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Made once per process. mkstemp rewrites the XXXXXX in place to a unique name and creates the
    // file. The descriptor is closed at once, because each input reopens the file by name.
    static const std::string path = [] {
        std::string name = "/tmp/vq-fuzz-versionXXXXXX";
        const int fd = ::mkstemp(name.data());
        if (fd >= 0)
            ::close(fd);
        return name;
    }();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    // Only a file that reads as version info is checked. Its version must not be empty and it must
    // have fewer than 1040 features, and then IsNewer is called on it with its result ignored.
    if (const std::optional<CVQVersionInfo> info = CVQVersion::ReadFile(path)) {
        if (info->version.empty() || info->features.size() >= 1040)
            std::abort();
        CVQVersion::IsNewer(info->version);
    }
    return 0;
}
