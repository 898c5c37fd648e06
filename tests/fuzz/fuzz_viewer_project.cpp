// The viewer on a contents file from anywhere: the tree it shows holds every record at most once
// under a parent shown before it, every node resolves inside the folder, and every title decodes.
#include "viewer/project_search.h"
#include "viewer/viewer_project.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = "/tmp";
    static const std::string path = folder + "/vq_fuzz_viewer_" + std::to_string(getpid()) + ".vqx";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    CVQViewerProject project;
    if (!project.Open(path))
        return 0;
    const std::vector<CVQContentsItem>& items = project.Items();
    std::vector<char> shown(project.Records().size(), 0);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const CVQContentsItem& item = items[i];
        if (shown[static_cast<std::size_t>(item.record)]++ || item.parent >= static_cast<int>(i))
            std::abort();
        const CVQContentsRecord& record = project.Records()[static_cast<std::size_t>(item.record)];
        const CVQNodeImages images = NodeImages(record, item.depth);
        if (images.normal < 0 || images.normal >= 20 || images.selected < 0 ||
            images.selected >= 20)
            std::abort();
        std::string file;
        if (project.TargetOf(item.record, file) == VQNodeTarget::File &&
            file.rfind(folder + "/", 0) != 0)
            std::abort();
        DecodeTitleReferences(record.title);
    }
    return 0;
}
