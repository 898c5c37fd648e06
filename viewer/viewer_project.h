// The project loaded in the viewer: its contents file, the tree its records make, and the
// commands that act on its files.
#pragma once

#include "common/contents_file/contents_file.h"
#include "core/resources/error_page_text.h"

#include <string>
#include <vector>

// One item of the contents tree as shown. Items are in pre-order; an item whose parent record is
// not shown before it sits at the top level.
struct CVQContentsItem {
    int record = -1; // position in the contents file's records
    int parent = -1; // item index, -1 at the top level
    int depth = 0;   // number of ancestors
    std::vector<int> children;
};

// What opening a node leads to.
enum class VQNodeTarget {
    Nothing, // a root without children
    NoFile,  // the node has no stored file on the device
    File,    // a local file to show
};

class CVQViewerProject {
public:
    // Closes the loaded project first. False, with no project loaded, when the file cannot be
    // opened or is no contents file.
    bool Open(const std::string& path);
    void Close();

    bool IsLoaded() const { return m_loaded; }
    const std::string& Path() const { return m_file.Path(); }
    const std::vector<CVQContentsRecord>& Records() const { return m_file.Records(); }
    const std::vector<CVQContentsItem>& Items() const { return m_items; }

    // The file that opening a record shows: the root stands for its first child; the stored local
    // path is resolved against the contents file's folder and never leads outside it.
    VQNodeTarget TargetOf(int record, std::string& localFile) const;

    // What the offline error page says of a file of this device that a page links to and that
    // is not there: the copy does not hold it, and the record that stored it (if any) gives its
    // online address.
    CVQErrorPageInfo MissingFileInfo(const std::string& localFile) const;

    // Deletes the files the records name, then the empty folders of the project folder (the
    // contents file's path without its extension) bottom-up, then the contents file. Nothing
    // outside the contents file's folder is touched; failures are skipped. The project stays
    // loaded: the caller closes it.
    void DeleteFiles() const;

private:
    void BuildItems();
    std::string Folder() const;

    bool m_loaded = false;
    CVQContentsFile m_file;
    std::vector<CVQContentsItem> m_items;
};

// The image pair (not selected, selected) of a record in the tree's image list of 20 images.
struct CVQNodeImages {
    int normal;
    int selected;
};
CVQNodeImages NodeImages(const CVQContentsRecord& record, int depth);
