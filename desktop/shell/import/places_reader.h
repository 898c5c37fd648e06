// The bookmarks of a Firefox profile's places database, read with SQLite. The browser may have
// the database open and locked: the reader copies it (with its write-ahead log) into a
// temporary folder and reads the copy, or, when no copy can be made, opens the file itself
// read-only as an immutable database.
#pragma once

#include "desktop/shell/import/bkm_item.h"

#include <string>

class CVQPlacesReader {
public:
    // The bookmarks menu, the toolbar, the other and the mobile bookmarks, each a folder.
    static CVQBkmResult Read(const std::string& path);

private:
    static CVQBkmResult ReadDatabase(const std::string& uri, const std::string& path);
};
