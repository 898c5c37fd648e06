// Any bytes read as a project file: no crash, a consistent tree, and what is saved of it reads
// back as it was written. The first save may still carry oddities of the damaged input (node
// addresses without a protocol, which a start address of another file then resolves), so the
// exact round trip is required from the second save on. A save is sealed, and reads back without
// anything repaired.
#include "core/address/name_hash.h"
#include "core/project/doc_tree.h"
#include "core/project/project_file.h"
#include "core/project/project_settings.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Reads bytes (aborting when a file of ours does not open) and saves them again.
std::string ReadAndSave(std::string_view bytes, CVQPrjSettings& settings, bool mustOpen) {
    CVQDocTree tree;
    bool repaired = false;
    if (CVQProjectFile::ReadBytes(bytes, "/p/", settings, tree, &repaired) != VQFileResult::Ok) {
        if (mustOpen)
            std::abort();
        return {};
    }
    if (mustOpen && (repaired || vq::SealOf(bytes) != vq::VQSeal::Good))
        std::abort();
    if (!tree.Root() || tree.Recount() != tree.NodeCount())
        std::abort();
    settings.trStruct = 1; // the view is always written as the site structure
    return CVQProjectFile::WriteBytes(settings, tree, "/p/");
}

// A sealed input whose seal does not match is refused before it is parsed; it is read as well
// with the seal made to match, so that mutations of sealed files still reach the parser.
std::string Resealed(std::string_view bytes) {
    std::string copy(bytes);
    if (vq::SealOf(copy) != vq::VQSeal::Broken)
        return copy;
    std::uint32_t crc = vq::Crc32(std::string_view(copy).substr(0, copy.size() - 8));
    for (std::size_t i = copy.size() - 4; i < copy.size(); ++i, crc >>= 8)
        copy[i] = static_cast<char>(crc & 0xFF);
    return copy;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    CVQPrjSettings refused;
    if (vq::SealOf(input) == vq::VQSeal::Broken && !ReadAndSave(input, refused, false).empty())
        std::abort();
    CVQPrjSettings first;
    const std::string once = ReadAndSave(Resealed(input), first, false);
    if (once.empty())
        return 0;
    CVQPrjSettings second;
    const std::string twice = ReadAndSave(once, second, true);
    CVQPrjSettings third;
    const std::string thrice = ReadAndSave(twice, third, true);
    if (!(third == second) || thrice != twice)
        std::abort();
    return 0;
}
