// The desktop's trash as freedesktop.org describes it: a file goes to "files" of a trash folder
// and a "<name>.trashinfo" beside it in "info" records where it came from and when, so that the
// user's file manager can put it back.
#pragma once

#include <string>
#include <sys/types.h>

enum class VQTrashResult {
    Moved,
    NoTrash, // no trash on the file's device can be had: the caller decides what else to do
    Failed,  // the file is missing, or could not be moved
};

class CVQTrash {
public:
    // The running user's trash: $XDG_DATA_HOME/Trash, and the top folders of other devices.
    CVQTrash();
    // Another home trash folder and user id (tests).
    CVQTrash(std::string homeTrash, uid_t uid);

    // Moves path (a file, a link as itself, or a folder) to the trash of its device.
    VQTrashResult MoveToTrash(const std::string& path) const;
    // The same for the entry name of the open directory dirFd, whose path is path: the entry is
    // reached from dirFd without resolving path again, so that a link swapped into the path
    // meanwhile never moves something else.
    VQTrashResult MoveToTrash(int dirFd, const std::string& name, const std::string& path) const;

    const std::string& HomeTrash() const { return m_homeTrash; }

private:
    // The trash folder for a file on device, and whether info records a path relative to its
    // top folder; empty when none can be had.
    std::string TrashFor(dev_t device, const std::string& path, std::string& topDir) const;

    std::string m_homeTrash;
    uid_t m_uid;
};
