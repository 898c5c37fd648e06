// The start address the user types for new and mirror: completed with "http://" when it names a
// server without a protocol, and refused, before any project or folder is made, with a message
// that says what is wrong with it.
#pragma once

#include <optional>
#include <string>

namespace vq {

// The address as typed, with "http://" before a server name that comes without a protocol.
std::string StartAddress(const std::string& typed);

// The address to copy; none with a message in error when it is not one ("htp:/x", "http://",
// "not a url", "h.com:99999").
std::optional<std::string> CheckedStartAddress(const std::string& typed, std::string& error);

} // namespace vq
