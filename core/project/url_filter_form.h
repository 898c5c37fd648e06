// The form in which the URL filters' patterns are matched, and the way a pattern as a user
// writes it is brought to that form.
#pragma once

#include "core/project/url_filter.h"

namespace vq {

// Brings the patterns to the form the matcher reads: the server without a protocol prefix or a
// trailing slash; the directory without slashes at either end and without a trailing "/*" (the
// directory part of an address never has them: "/shop/*" is read as "shop"), backslashes as
// slashes; the file without a leading slash; spaces at either end dropped. False, with the filter
// left as it was, when a directory pattern names no directory at all ("/"): read as "any
// directory", it would decide for the whole server.
bool NormalizeUrlFilter(CVQUrl& filter);

} // namespace vq
