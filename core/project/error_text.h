// What an error code of a file means in words, for the log, the tree and the terminal: the
// program's own codes (-1 to -9), the network layer's numbers (those of libcurl, which stands in
// for the platform's internet library; the project file keeps the numbers) and HTTP statuses.
#pragma once

#include <string>

namespace vq {

// "File not found", "Connection refused", "Host not found", "TLS handshake failed"; an HTTP
// status or a number without a text of its own stays a number.
std::string ErrorCodeText(int code);

// Whether the code is one of the network layer's that concern the connection to a server (its
// text then names the server, as in "Connection refused (127.0.0.1:1)").
bool IsConnectionError(int code);
bool IsHostNameError(int code);

} // namespace vq
