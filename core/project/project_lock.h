// The lock that keeps two downloads of one project apart (two terminals, the scheduler and a
// user), and any other change of its files (conversion, encryption, export): an advisory lock on a
// lock file beside the project file, which the system releases when the process ends, however it
// ends.
#pragma once

#include <string>

class CVQProjectLock {
public:
    enum class VQResult {
        Acquired,
        Held,   // another program (or another open project of this one) holds it
        Failed, // the lock file cannot be made (a read-only folder)
    };

    CVQProjectLock() = default;
    ~CVQProjectLock();
    CVQProjectLock(const CVQProjectLock&) = delete;
    CVQProjectLock& operator=(const CVQProjectLock&) = delete;

    // Locks projectPath without waiting. When it is held, holderPid is the holder's process
    // number (0 when the holder has not written it yet); when it fails, error says why.
    VQResult Acquire(const std::string& projectPath, int& holderPid, std::string& error);
    // Removes the lock file and releases the lock.
    void Release();
    bool Held() const { return m_fd >= 0; }

    // The lock file of a project: its path with ":lock" appended, a name the mapping of
    // addresses never gives a stored file (":" is always replaced), so that no file of the copy
    // can be it. File systems that refuse ":" get ".lock" instead.
    static std::string PathFor(const std::string& projectPath);
    static std::string FallbackPathFor(const std::string& projectPath);
    // What the holder runs, for the refusal: its command line, or "" when it cannot be read.
    static std::string HolderCommand(int pid);

private:
    VQResult AcquireAt(const std::string& path, int& holderPid, int& code);

    int m_fd = -1;
    std::string m_path;
};
