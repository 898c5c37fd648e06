// nmcli's commands for the dial-up connection.
#include "platform/network_manager.h"

#include "platform/process.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

constexpr const char* kNmcli = "nmcli";
// NetworkManager waits this long for a line before it gives up on its own.
constexpr const char* kWaitSeconds = "90";

// nmcli's message: its "Error: " prefix taken off, its lines joined.
std::string MessageOf(const CVQProcessResult& result) {
    // nmcli's error stream is preferred, and its standard output is used only when that is empty.
    // For "Error: Activation failed.\nHint: x\r\n" the message is "Activation failed. Hint: x".
    const std::string& text = result.err.empty() ? result.out : result.err;
    std::string message;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (line.starts_with("Error: "))
            line.erase(0, 7);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (!line.empty())
            message += (message.empty() ? "" : " ") + line;
        start = end + 1;
    }
    return message; // without nmcli's own, the system's reason it could not be started
}

bool RunNmcli(const std::vector<std::string>& args, std::string& out, std::string& error,
              const std::function<bool()>& cancelled = {}) {
    const CVQProcessResult result = CVQProcess::Run(kNmcli, args, cancelled);
    out = result.out;
    // A run that was cancelled or could not be started never has exit code 0, so it fails here
    // too. out is filled either way.
    if (result.started && result.exitCode == 0)
        return true;
    error = MessageOf(result);
    return false;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // Empty lines are skipped, and a trailing "\r" stays on its line.
        if (end > start)
            lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The setting of a profile type that holds its user name and password; empty for types that
// take none from the dialer.
std::string SecretSetting(const std::string& type) {
    // Only these three types get a user name and password, so Up passes neither for any other
    // profile.
    for (const char* setting : {"gsm", "cdma", "pppoe"})
        if (type == setting)
            return type;
    return {};
}

// A file with the password for nmcli's "passwd-file", in a folder only this user can open;
// removed with the object.
class CVQPasswordFile {
public:
    CVQPasswordFile(const std::string& setting, const std::string& password) {
        std::string folder = (std::filesystem::temp_directory_path() / "vqnmXXXXXX").string();
        // mkdtemp fills in the X's and creates the folder for this user alone. On failure the
        // object has no folder and an empty Path.
        if (!::mkdtemp(folder.data()))
            return;
        m_folder = folder;
        m_path = m_folder + "/secrets";
        // O_EXCL refuses a file that already exists, and mode 0600 lets only this user read the
        // password.
        const int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) {
            m_path.clear();
            return;
        }
        // nmcli's passwd-file line, for example "gsm.password:secret" for a gsm profile.
        const std::string line = setting + ".password:" + password + "\n";
        const bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
        ::close(fd);
        // A short write leaves Path empty, but the destructor still removes the folder with its
        // partial file.
        if (!ok)
            m_path.clear();
    }
    ~CVQPasswordFile() {
        std::error_code ignored;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ignored);
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_folder;
    std::string m_path;
};

} // namespace

bool CVQNetworkManager::IsAvailable() {
    return CVQProcess::OnPath(kNmcli);
}

std::vector<std::string> CVQNetworkManager::TerseFields(const std::string& line) {
    // Starting with one empty field means fields[0] always exists, even for an empty line.
    // "a\:b:gsm" splits into "a:b" and "gsm", and a backslash at the very end of a line is kept as
    // it is.
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            fields.back() += line[++i];
        } else if (line[i] == ':') {
            fields.emplace_back();
        } else {
            fields.back() += line[i];
        }
    }
    return fields;
}

bool CVQNetworkManager::Profiles(std::vector<CVQNmProfile>& profiles, std::string& error) {
    std::string out;
    // Profiles are appended to whatever the vector already holds.
    if (!RunNmcli({"-t", "-f", "NAME,TYPE", "connection", "show"}, out, error))
        return false;
    for (const std::string& line : Lines(out)) {
        const std::vector<std::string> fields = TerseFields(line);
        // A line without a colon gives a profile with an empty type.
        if (!fields[0].empty())
            profiles.push_back({fields[0], fields.size() > 1 ? fields[1] : std::string()});
    }
    return true;
}

bool CVQNetworkManager::ActiveProfiles(std::vector<std::string>& names, std::string& error) {
    std::string out;
    if (!RunNmcli({"-t", "-f", "NAME", "connection", "show", "--active"}, out, error))
        return false;
    for (const std::string& line : Lines(out))
        names.push_back(TerseFields(line)[0]);
    return true;
}

bool CVQNetworkManager::Up(const CVQNmProfile& profile, const std::string& user,
                           const std::string& password, const std::function<bool()>& cancelled,
                           std::string& error) {
    const std::string setting = SecretSetting(profile.type);
    std::string out;
    // The user name is set before activation so that the up command sees it. --temporary keeps the
    // change out of the saved profile.
    if (!setting.empty() && !user.empty() &&
        !RunNmcli({"connection", "modify", "--temporary", "id", profile.name, setting + ".username",
                   user},
                  out, error))
        return false;
    std::vector<std::string> args = {"--wait", kWaitSeconds, "connection",
                                     "up",     "id",         profile.name};
    // secrets lives until the function returns, so the file exists for the whole activation and is
    // removed after it.
    std::unique_ptr<CVQPasswordFile> secrets;
    if (!setting.empty() && !password.empty()) {
        secrets = std::make_unique<CVQPasswordFile>(setting, password);
        if (secrets->Path().empty()) {
            error = std::strerror(errno);
            return false;
        }
        args.insert(args.end(), {"passwd-file", secrets->Path()});
    }
    // Only the activation is handed cancelled; the user name change and Down run to their end.
    return RunNmcli(args, out, error, cancelled);
}

bool CVQNetworkManager::Down(const std::string& name, std::string& error) {
    std::string out;
    return RunNmcli({"connection", "down", "id", name}, out, error);
}
