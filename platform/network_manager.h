// The system's dial-up networking on Linux: NetworkManager's connection profiles, reached
// through its command-line client nmcli. A profile stands for a phone-book entry, bringing it
// up for dialing and taking it down for hanging up.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct CVQNmProfile {
    std::string name;
    std::string type; // "gsm", "cdma", "pppoe", "802-3-ethernet", ...
};

class CVQNetworkManager {
public:
    // Whether nmcli is found on PATH.
    static bool IsAvailable();

    // Every profile; false with nmcli's message when it cannot list them.
    static bool Profiles(std::vector<CVQNmProfile>& profiles, std::string& error);
    // The names of the active profiles.
    static bool ActiveProfiles(std::vector<std::string>& names, std::string& error);

    // Activates a profile and waits until NetworkManager answers. A user name and a password
    // are given for modem and PPPoE profiles: the user name for this activation only (the
    // profile on disk keeps its own), the password through a file only this user can read,
    // never on a command line. cancelled is asked while waiting; true ends the activation.
    static bool Up(const CVQNmProfile& profile, const std::string& user,
                   const std::string& password, const std::function<bool()>& cancelled,
                   std::string& error);
    static bool Down(const std::string& name, std::string& error);

    // A line of nmcli's terse output split at its unescaped colons ("\:" and "\\" unescaped).
    static std::vector<std::string> TerseFields(const std::string& line);
};
