// A project of the tests of the offline error page: one page of the site, left out by a URL
// filter, whose local file is missing.
#pragma once

#include <string>

struct CVQFilteredProject {
    std::string projectFile;
    std::string missingFile; // where the left-out page would be stored
};

// Saves the project in folder.
CVQFilteredProject MakeFilteredProject(const std::string& folder);
