#include "common/text_table/text_table.h"

// Finds a text by linear search; the first entry with the id wins.
const char* VQFindText(std::span<const CVQTextEntry> table, int id) {
    for (const CVQTextEntry& entry : table)
        if (entry.id == id)
            return entry.text;
    return "";
}
