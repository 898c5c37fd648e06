// One project for a whole fuzzing run: a save directory in a temporary folder of the process,
// removed at the end, and a file there for each input.
#pragma once

#include "core/project/doc.h"

#include <filesystem>
#include <string>

struct CVQFuzzProject {
    // name names the folder (with the process id) and the input's file in it.
    CVQFuzzProject(const std::string& name, const std::string& fileName);
    ~CVQFuzzProject();

    // Writes the input to File(); false when it cannot.
    bool WriteInput(const std::uint8_t* data, std::size_t size) const;
    std::string File(const std::string& name) const { return (dir / name).string(); }

    std::filesystem::path dir;
    CVQProgramOptions options;
    CVQDoc doc;
    std::string saveDir;
    std::string file;
};
