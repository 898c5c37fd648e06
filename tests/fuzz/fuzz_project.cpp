/*
 * Builds the fuzzing project declared in the header and writes each input to its file. The
 * constructor makes a temporary folder named by the process id, points the doc's project directory
 * at its "save" subfolder, reads back the save directory in use and fixes the input path. The
 * destructor deletes the folder.
 */
#include "tests/fuzz/fuzz_project.h"

#include <cstdio>
#include <unistd.h>

CVQFuzzProject::CVQFuzzProject(const std::string& name, const std::string& fileName)
    : dir(std::filesystem::temp_directory_path() /
          ("vq_fuzz_" + name + "_" + std::to_string(getpid()))),
      doc(options) {
    std::filesystem::create_directories(dir);
    doc.EditSettings([&](CVQPrjSettings& s) { s.projectDir = (dir / "save").string() + "/"; });
    doc.ExpandSaveDirectory(false);
    doc.SetStartDirUrl("http://h.com/a/");
    saveDir = doc.SaveDirInUse();
    file = File(fileName);
}

CVQFuzzProject::~CVQFuzzProject() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

bool CVQFuzzProject::WriteInput(const std::uint8_t* data, std::size_t size) const {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out)
        return false;
    // The file is closed even after a short write, and success needs both a full write and a clean
    // close.
    const bool ok = std::fwrite(data, 1, size, out) == size;
    return std::fclose(out) == 0 && ok;
}
