// An archive from anywhere (a skin file, a project's archives copied from elsewhere): opening it
// and extracting every entry never fails hard and never writes outside the target folder.
#include "platform/zip_archive.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kLargestEntry = 1 << 20;

// Only "target" may ever appear in the sandbox; the archive itself lies beside it.
bool SandboxHoldsOnlyTarget(const fs::path& sandbox) {
    for (const fs::directory_entry& entry : fs::directory_iterator(sandbox))
        if (entry.path().filename() != "target")
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path root = "/tmp/vq_fuzz_zip_" + std::to_string(getpid());
    static const fs::path sandbox = root / "sandbox";
    const fs::path target = sandbox / "target";
    const std::string archivePath = (root / "input.zip").string();
    fs::create_directories(target);
    std::FILE* f = std::fopen(archivePath.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    CZipArchive archive;
    if (archive.Open(archivePath, CZipArchive::kOpenExisting)) {
        archive.SetPassword("pw");
        CZipFileHeader header;
        for (int i = 0; i < archive.GetNoEntries() && i < 64; ++i) {
            if (!archive.GetFileInfo(header, i) || header.m_uncomprSize > kLargestEntry)
                continue;
            archive.FindFile(header.GetFileName());
            archive.ExtractFile(i, target.string(), i % 2 == 0);
            archive.ExtractFile(i, target.string(), true, header.GetFileName());
        }
        archive.Close();
    }
    if (!SandboxHoldsOnlyTarget(sandbox))
        std::abort();
    std::error_code ec;
    fs::remove_all(target, ec);
    return 0;
}
