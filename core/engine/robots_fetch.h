// Reading a server's robots.txt for a run.
#pragma once

#include "core/engine/robots_rules.h"

#include <string>

class CVQDoc;
class CVQInet;

namespace vq {

// The program's product token in a robots.txt's User-agent lines.
inline constexpr std::string_view kRobotsAgentToken = "Velloquin";

// The rules of origin ("http://host:port"). A robots.txt that is missing (4xx) or that no answer
// brings allows everything; a server error (5xx) forbids everything, as the server may be down
// for crawlers and its rules unknown (the usual practice), and says so in the log.
CVQRobotsRules FetchRobots(CVQInet& inet, CVQDoc& doc, const std::string& origin);

// What an address asks its server for: path and query, "/" at least.
std::string RobotsPath(std::string_view address);

} // namespace vq
