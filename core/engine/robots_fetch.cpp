// One robots.txt request.
#include "core/engine/robots_fetch.h"

#include "core/address/address.h"
#include "core/net/client.h"
#include "core/project/doc.h"
#include "core/project/text_format.h"
#include "core/resources/string_table.h"

namespace vq {

// Parses a fetched robots.txt, read up to kMaxFileBytes; when the fetch fails, the HTTP status
// alone decides between allowing and forbidding everything.
CVQRobotsRules FetchRobots(CVQInet& inet, CVQDoc& doc, const std::string& origin) {
    std::string text;
    if (inet.FetchToString(origin + "/robots.txt", doc, text, CVQRobotsRules::kMaxFileBytes))
        return CVQRobotsRules::Parse(text, kRobotsAgentToken);
    const int status = inet.HttpStatus();
    // Any status outside 500 to 599 (a 404, say) gives empty rules, which allow every path.
    if (status < 500 || status > 599)
        return {};
    doc.Log().Text(VQFormat(IDS_NET_LOG_ROBOTS_DOWN, origin.c_str(), status));
    // One "*" group disallowing "/": every path is forbidden except "/robots.txt", which Allows
    // always permits.
    return CVQRobotsRules::Parse("User-agent: *\nDisallow: /\n", kRobotsAgentToken);
}

std::string RobotsPath(std::string_view address) {
    std::string_view path = address.substr(HostEnd(address));
    // The fragment is cut off because it is never sent to the server.
    if (const std::size_t hash = path.find('#'); hash != std::string_view::npos)
        path = path.substr(0, hash);
    // Built a character at a time: GCC 12's Release build warns falsely on "/" + string.
    std::string out;
    out.reserve(path.size() + 1);
    // A path without a leading slash gets one: "?x=1" becomes "/?x=1", and an empty path becomes
    // "/".
    if (path.empty() || path.front() != '/')
        out.push_back('/');
    out.append(path);
    return out;
}

} // namespace vq
