// What the first start of the program reads before it asks anything: the language named in
// "Language.ini" beside the language files, and the proxy the system's settings name, which the
// connection wizard starts from. No window here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct CVQProgramOptions;

namespace vq {

// The language file "Language.ini" names: the quoted value of its first "LngFile" line (lines
// empty or starting with "//" skipped, the key compared without regard to case, lines cut at 255
// characters). Only a plain file name counts: the language files live in the program's data
// folder, and a name that leads elsewhere is ignored. nullopt without such a line.
std::optional<std::string> LanguageIniChoice(std::string_view text);
std::optional<std::string> ReadLanguageIni(const std::string& path);

// The system's proxy ("http_proxy" / "ftp_proxy" as the desktop sets them: [scheme://][user@]
// host[:port][/]) written into the options the connection wizard edits: the HTTP proxy and its
// port (80 when none), the FTP proxy from "ftp_proxy" (port 21) or else the HTTP one; a proxy
// found turns "UseProxy" on and the connection type to the system's settings.
void ApplySystemProxy(CVQProgramOptions& options, std::string_view httpProxy,
                      std::string_view ftpProxy);
// The same with this process's environment.
void ApplySystemProxy(CVQProgramOptions& options);

} // namespace vq
