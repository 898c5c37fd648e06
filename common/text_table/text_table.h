// A built-in string table of a window program: texts by number, looked up in one place.
#pragma once

#include <span>

struct CVQTextEntry {
    int id;
    const char* text;
};

// The text of id in the table; empty when the table has no such entry.
const char* VQFindText(std::span<const CVQTextEntry> table, int id);
