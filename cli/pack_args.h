// The arguments the commands that copy or pack a project share (export, export-zip, encrypt,
// decrypt): the project, which of its files go along, and the file a password is read from.
#pragma once

#include <optional>
#include <string>

namespace CLI {
class App;
}
struct CVQCliContext;

struct CVQPackArgs {
    std::string project;
    std::string passwordFile;
    bool noProjectFiles = false;
    bool noDownloaded = false;

    // PROJECT, required.
    void AddProject(CLI::App& command);
    // --no-project-files and --no-downloaded-files.
    void AddFileChoice(CLI::App& command);
    // --password-file FILE.
    void AddPasswordFile(CLI::App& command);
    // A new password from the password file, or asked twice on the terminal; none after a
    // message when there is none or it is refused.
    std::optional<std::string> NewPassword(const CVQCliContext& context) const;
};
