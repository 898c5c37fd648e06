// A project's download lock held for a scope (a front end's whole download, the project's save
// at its end included).
#pragma once

#include <string>

class CVQDoc;

class CVQDownloadLockHold {
public:
    explicit CVQDownloadLockHold(CVQDoc& doc);
    ~CVQDownloadLockHold();
    CVQDownloadLockHold(const CVQDownloadLockHold&) = delete;
    CVQDownloadLockHold& operator=(const CVQDownloadLockHold&) = delete;

    bool Held() const { return m_held; }
    // Why it is not held: the message that names the holder.
    const std::string& Refusal() const { return m_refusal; }

private:
    CVQDoc& m_doc;
    std::string m_refusal;
    bool m_held = false;
};
