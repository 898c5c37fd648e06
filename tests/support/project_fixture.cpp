// A project in a temporary folder.
#include "tests/support/project_fixture.h"

#include "core/address/address.h"

// The test project is built in the order settings, save directory expansion, starting directory,
// then contents tree.
CVQTestProject::CVQTestProject(const std::string& startUrl) {
    doc.EditSettings([&](CVQPrjSettings& s) {
        // "save/" below the temporary folder becomes the project directory; Save() builds paths on
        // the same prefix.
        s.projectDir = dir.File("save/");
        if (!startUrl.empty())
            s.startUrl = {startUrl};
    });
    doc.ExpandSaveDirectory(false);
    // An empty start address leaves both the start address list and its starting directory unset.
    if (!startUrl.empty())
        doc.SetStartDirUrl(vq::DirectoryUrl(startUrl));
    root = doc.Tree().CreateRoot("test");
}
