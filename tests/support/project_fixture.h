// The project of the tests above the project floor (client, parser, rewriting, conversion, error
// pages, the readers of Flash and WML): a temporary folder whose "save/" is the save directory,
// the start address (when one is given) with its starting directory, and a contents tree with an
// empty root titled "test".
#pragma once

#include "core/project/doc.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <string>

struct CVQTestProject {
    explicit CVQTestProject(const std::string& startUrl = {});

    // A path below the save directory.
    std::string Save(const std::string& rest) const { return dir.File("save/" + rest); }

    CVQTempDir dir;
    CVQProgramOptions options;
    CVQDoc doc{options};
    CVQDocNode* root = nullptr;
};

// The same project as a test fixture.
class CVQProjectTest : public ::testing::Test, public CVQTestProject {
protected:
    using CVQTestProject::CVQTestProject;
};
