// The viewer's one text lookup: every text the user sees is looked up here by its number.
#pragma once

#include <string>
#include <string_view>

enum VQViewerStringId : int {
#define VQ_STRING(name, id, text) name = id,
#include "viewer/viewer_strings.inc"
#undef VQ_STRING
};

// The built-in text of an identifier; empty when the table has no such entry.
const char* VQViewerText(int id);

// The text of an identifier with its one "%s" replaced by arg ("%%" stands for "%").
std::string VQViewerFormat(int id, std::string_view arg);
