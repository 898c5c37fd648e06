// The directory of a worker's last stored file, kept open for its next one: a crawl stores the
// files of one folder one after another, and the walk down from the copy's folder costs system
// calls for every directory on the way.
#pragma once

#include "core/address/contained_dir.h"

#include <memory>
#include <string_view>

class CVQKeptDirectory {
public:
    // The directory that holds path below base (see CVQContainedDir; with create, missing
    // directories are made): the kept one when path lies directly in it (wasKept then), else
    // one reached anew. The borrower gives it back with Keep.
    std::unique_ptr<CVQContainedDir> Lend(std::string_view base, std::string_view path, bool create,
                                          bool& wasKept);
    // Keeps dir for the next Lend; one that failed to open is let go.
    void Keep(std::unique_ptr<CVQContainedDir> dir);

private:
    std::unique_ptr<CVQContainedDir> m_dir;
};
