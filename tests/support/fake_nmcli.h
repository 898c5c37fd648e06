// A stand-in for NetworkManager's nmcli for the dial-up tests: a script in a folder of its own
// that records every call and answers from files beside it, so that no test ever touches the
// machine's network.
#pragma once

#include "tests/support/temp_dir.h"

#include <string>
#include <vector>

class CVQFakeNmcli {
public:
    // profiles: the lines nmcli's terse listing gives ("name:type", ":" in a name as "\:").
    explicit CVQFakeNmcli(const std::string& profiles);

    // The folder that holds the script, to put in front of PATH.
    const std::string& Folder() const { return m_dir.Path(); }
    // Makes this process find it (the old PATH comes back with the object's end).
    void PutOnPath();
    ~CVQFakeNmcli();

    void SetActive(const std::string& lines);
    // The next activations fail with this message on the error output.
    void FailWith(const std::string& message);
    // The next activations wait until they are ended.
    void HangOnActivation();

    // One line per call, the arguments joined by blanks.
    std::vector<std::string> Calls() const;
    std::string Active() const;
    // The password file of the last activation, as nmcli read it.
    std::string PasswordFileSeen() const;

private:
    CVQTempDir m_dir;
    std::string m_oldPath;
    bool m_onPath = false;
};
