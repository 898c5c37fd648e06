// The texts the browser navigates to: addresses prepared for the HTML control, address-bar input
// completed, and local files turned into addresses.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t kMaxAddressChars = 2048;
inline constexpr std::size_t kMaxAddressBarBytes = 1024;

// Every space becomes "%20" (only the space); the result holds at most 2048 characters (UTF-8
// sequences count as one), and an escape that would not fit ends the text there.
std::string PrepareAddress(std::string_view address);

// Address-bar text as the browser takes it: cut to 1024 bytes (never inside a character); empty
// text gives empty. Text without "http://", "https://", "ftp://" or "file://" gets "file://" in
// front when it starts with a backslash or a slash (a device path), "http://" otherwise.
std::string CompleteAddressBarText(std::string_view text);

// The address of a local file: "file://" and the path, with the characters an address cannot
// hold as they stand (space, "%", "#", "?", bytes beyond ASCII) percent-encoded, so that a stored
// name like "100%.html" or "a#b.html" opens as itself.
std::string LocalFileAddress(std::string_view path);

// True when the text starts with one of the four protocol prefixes (case ignored).
bool HasProtocolPrefix(std::string_view text);
