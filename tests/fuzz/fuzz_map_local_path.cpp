// Any address, mapped with any layout, stays inside the save directory and clear of the
// program's own files there.
#include "core/address/address.h"
#include "core/address/local_path_mapper.h"

#include <cstdint>
#include <cstdlib>
#include <string>

// The first byte chooses the layout, and the rest of the input is the address. The remainder mod 3
// gives the directory structure, bits 2 and 3 keep the query and the file names, and bit 4 is
// passed as Map's second argument.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    CVQPathRules rules;
    rules.saveDir = "/save/";
    rules.startDirUrl = "http://h.com/a/b/";
    rules.dirStructure = data[0] % 3;
    rules.keepQuery = (data[0] & 4) != 0;
    rules.retainFileNames = (data[0] & 8) != 0;
    rules.htmlExtensions = {"htm", "html", "asp", "php"};
    // These are the program's own files in the save directory, which no mapped path may reach.
    rules.ownFiles = {"h.com.vqp", "h.com.vqb", "h.com.log"};
    const std::string address(reinterpret_cast<const char*>(data + 1), size - 1);
    const CVQLocalPathMapper mapper(rules);
    const CVQLocalPath mapped = mapper.Map(address, (data[0] & 16) != 0, true);
    const std::string rel = mapped.path.substr(rules.saveDir.size());
    // Wrapping rel in slashes lets a single search catch a ".." segment at the start, middle or
    // end. For example, "../x" becomes "/../x/".
    if (mapped.path.rfind(rules.saveDir, 0) != 0 || rel.empty() || rel[0] == '/' ||
        ("/" + rel + "/").find("/../") != std::string::npos || mapper.IsOwnFile(rel))
        std::abort();
    // Both calls also take the raw address, so that address helpers meet the same inputs. Their
    // results are dropped, and only a crash counts.
    std::string dir = vq::DirectoryUrl(address);
    (void)vq::ResolveLink(address, dir, address);
    return 0;
}
