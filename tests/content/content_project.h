// A project for the tests of the readers that keep files of their own (Flash movies, WML decks):
// a save directory in a temporary folder and a start page, http://o.com/site/index.htm, whose
// files are stored where the project maps them.
#pragma once

#include "tests/support/project_fixture.h"

#include <string>
#include <string_view>

class CVQContentProject : public CVQTestProject {
public:
    static constexpr const char* kStart = "http://o.com/site/index.htm";

    CVQContentProject();

    // A node below parent for address (a page node), its file written where the project maps
    // it; returns the node.
    CVQDocNode* Stored(CVQDocNode* parent, std::string_view address, std::string_view bytes,
                       int group, int contentClass = 0);
    // Where the project stores address.
    std::string PathOf(std::string_view address) const;
    // The addresses of the node's children, in order.
    std::vector<std::string> ChildAddresses(const CVQDocNode* node) const;

    CVQDocNode* start = nullptr;
};
