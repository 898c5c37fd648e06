// Lending the last directory a worker reached.
#include "core/address/kept_directory.h"

std::unique_ptr<CVQContainedDir>
CVQKeptDirectory::Lend(std::string_view base, std::string_view path, bool create, bool& wasKept) {
    // When Retarget fails, the kept directory stays for a later call, and a new one is walked.
    wasKept = m_dir && m_dir->Retarget(base, path);
    if (wasKept)
        return std::move(m_dir);
    return std::make_unique<CVQContainedDir>(base, path, create);
}

void CVQKeptDirectory::Keep(std::unique_ptr<CVQContainedDir> dir) {
    if (dir && dir->IsOpen())
        m_dir = std::move(dir);
}
