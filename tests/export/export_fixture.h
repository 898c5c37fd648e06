// A saved project with a few stored files on disk, and a user who records what the project
// shows and answers the password question from a list.
#pragma once

#include "core/project/doc.h"
#include "tests/support/temp_dir.h"

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

class CVQExportUser : public CVQDocObserver {
public:
    void ShowMessage(const std::string& text, VQIcon icon) override {
        messages.push_back(text);
        icons.push_back(icon);
    }
    VQAnswer Ask(const std::string&, bool, VQAnswer preselected) override { return preselected; }
    void StatusText(const std::string& text) override { status.push_back(text); }

    // The next answer to the password question; std::nullopt is Cancel.
    std::optional<std::string> NextPassword() {
        ++asked;
        if (passwords.empty())
            return std::nullopt;
        std::optional<std::string> next = passwords.front();
        passwords.pop_front();
        return next;
    }

    std::vector<std::string> messages;
    std::vector<VQIcon> icons;
    std::vector<std::string> status;
    std::deque<std::optional<std::string>> passwords;
    int asked = 0;
};

class CVQExportFixture {
public:
    CVQExportFixture();

    // A stored file of the tree under the save directory, with its bytes on disk.
    void AddStored(const std::string& relative, const std::string& bytes);
    // Saves the project, writes its log and returns the files of the copy with their bytes.
    void SaveProject();

    // Every regular file below the temporary folder, by path relative to it, with its bytes.
    std::map<std::string, std::string> Snapshot() const;

    CVQTempDir dir;
    std::string site;        // the save directory, ending in "/"
    std::string projectPath; // News.vqp in the save directory
    CVQProgramOptions options;
    CVQExportUser user;
    CVQDoc doc{options};
    std::map<std::string, std::string> stored; // absolute path -> bytes
};
