// Deleting a project and its files.
#include "desktop/model/project_deletion.h"

#include "core/project/doc.h"
#include "core/project/tree_queries.h"
#include "platform/trash.h"

#include <filesystem>

namespace vq {

std::vector<std::string> PrepareProjectDeletion(CVQDoc& doc, bool withFiles) {
    if (withFiles) {
        // The tree's files, each reached from the save directory without following a link.
        CVQTreeQueries tree(doc);
        for (const CVQNodeSnapshot& branch : tree.Children(tree.RootId()))
            tree.DeleteBranch(branch.id, true, true);
    }
    const std::string file = doc.PathName();
    std::vector<std::string> own = {file, CVQDoc::BackupPath(file), doc.LogPath()};
    doc.EditSettings([](CVQPrjSettings& s) {
        s.encryptProjectFiles = false;
        s.encryptDownloadedFiles = false;
    });
    doc.SetModified(false);
    return own;
}

void TrashProjectFiles(const std::vector<std::string>& files, const CVQTrash& trash) {
    for (const std::string& path : files) {
        std::error_code error;
        if (trash.MoveToTrash(path) == VQTrashResult::NoTrash)
            std::filesystem::remove(path, error);
    }
}

} // namespace vq
