#include "tests/shell/filtered_project.h"

#include "core/project/doc.h"
#include "core/project/node_placement.h"

CVQFilteredProject MakeFilteredProject(const std::string& folder) {
    CVQProgramOptions options;
    CVQDoc doc(options);
    doc.NewProject();
    doc.EditSettings([&](CVQPrjSettings& settings) {
        settings.startUrl = {"http://o.com/site/index.htm"};
        settings.projectDir = folder + "/save/";
    });
    doc.ExpandSaveDirectory(false);
    doc.SetStartDirUrl("http://o.com/site/");
    CVQFilteredProject result;
    CVQNodeInit init;
    init.address = "http://o.com/site/skipped.htm";
    init.status = kStatusFiltered;
    init.level = 1;
    result.missingFile = doc.MapToLocalPath(init.address, true, true).path;
    init.localPath = result.missingFile;
    init.dirPosition = vq::DirectoryPosition(init.address, "http://o.com/site/");
    doc.Tree().AddNode(doc.Tree().Root(), init)->reason = kSkipUrlFilter;
    result.projectFile = folder + "/filtered.vqp";
    return doc.Save(result.projectFile) ? result : CVQFilteredProject{};
}
