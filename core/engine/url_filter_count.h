// How many addresses of a project's contents tree one URL filter catches.
#pragma once

#include "core/project/url_filter.h"

#include <cstdint>

class CVQDoc;

namespace vq {

// The nodes whose address the filter matches by the matcher's own rule (its protocol and
// patterns, whatever its action), counted under the tree lock.
std::uint64_t CountUrlFilterMatches(CVQDoc& doc, const CVQUrl& filter);

} // namespace vq
