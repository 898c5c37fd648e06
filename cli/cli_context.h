// What every command of the terminal front end shares: the program options, the folder it was
// started in, its output streams and its exit codes.
#pragma once

#include "core/net/dial_up.h"
#include "core/project/program_options.h"

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

class CVQDoc;
class CVQPasswordSource;
class CVQPrivacy;

enum VQExitCode : int {
    kExitCompleted = 0,
    kExitError = 1,   // something prevented the run; a message said what
    kExitLimit = 3,   // the download stopped at one of the project's limits
    kExitStopped = 4, // the user stopped the download (Ctrl+C)
};

// Why a command opens a project: to change it or its files (under the project's lock, refused
// while another program holds it), or only to read it (locked only when opening it unpacks
// encrypted files, which closing packs again).
enum class VQOpenFor { Change, Reading };

struct CVQCliContext {
    CVQCliContext(std::ostream& outStream, std::ostream& errStream);

    // Reads the program options the desktop program keeps (read only: a program without a main
    // window writes none back) and the current directory.
    void Load();

    // A path the user typed, made absolute against the folder the program was started in.
    std::string Absolute(std::string_view path) const;

    // Prints a message that ends the command on the error stream; returns kExitError.
    int Fail(const std::string& message) const;

    // Opens a project file for a command. False (after a message) when the file does not exist
    // or cannot be read as a project. An encrypted project is decrypted with privacy, by default
    // one that asks for the password on the terminal (or reads it from standard input). A
    // damaged project file is never replaced unasked: its backup copy is named, and loaded (with
    // a line that says so) only with useBackup. The lock, once taken, stays with doc; what
    // interrupted saves left beside the file is removed under it.
    bool OpenProject(CVQDoc& doc, const std::string& path, CVQPrivacy* privacy = nullptr,
                     VQOpenFor why = VQOpenFor::Change) const;
    // Closes a project that a command opened: what its privacy settings encrypt is encrypted.
    void CloseProject(CVQDoc& doc) const;

    // Where the lines that only inform go: nowhere with --quiet.
    std::ostream& Info() const { return quiet ? m_nowhere : out; }

    CVQProgramOptions options;
    bool useBackup = false; // --use-backup
    bool quiet = false;     // --quiet: nothing but errors
    bool verbose = false;   // --verbose: every file as it is done
    // The dial-up connection of the program's run, over the options above.
    CVQRas ras{options};
    std::string currentDir;
    std::ostream& out;
    std::ostream& err;
    std::shared_ptr<CVQPasswordSource> passwords;
    std::shared_ptr<CVQPrivacy> privacy;

private:
    mutable std::ostream m_nowhere{nullptr};
};
