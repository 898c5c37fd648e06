// A new file in the system's temporary folder (name prefix "vq"), removed when the object goes.
#pragma once

#include <string>

class CVQTemporaryFile {
public:
    // suffix: kept at the end of the name (".png"), so that the file's type stays visible.
    explicit CVQTemporaryFile(const std::string& suffix = {});
    ~CVQTemporaryFile();
    CVQTemporaryFile(const CVQTemporaryFile&) = delete;
    CVQTemporaryFile& operator=(const CVQTemporaryFile&) = delete;

    // Empty when the file could not be made.
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};
