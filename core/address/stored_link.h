// Where a link of a stored page leads on disk: the way back from a converted link (a stored
// file's path relative to the page, percent-encoded) to the file it names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vq {

// The file a relative link names when it is read from the directory of linkedFrom (an absolute
// local path): percent-decoded, without its fragment, with "." and ".." applied. None for a link
// that a converted page never holds: empty or a fragment alone, with a protocol or a query,
// root-relative, or climbing above the root.
std::optional<std::string> StoredLinkTarget(std::string_view link, std::string_view linkedFrom);

} // namespace vq
