// A project that keeps its files private is packed as it closes, by either front end, under the
// project's download lock: packing removes the files another program may be downloading or
// changing.
#pragma once

#include <memory>
#include <string>

class CVQDoc;
class CVQDownloadLockHold;
class CVQPrivacy;

class CVQPackOnClose {
public:
    // Takes the project's download lock when closing packs the project.
    explicit CVQPackOnClose(CVQDoc& doc);
    ~CVQPackOnClose();
    CVQPackOnClose(const CVQPackOnClose&) = delete;
    CVQPackOnClose& operator=(const CVQPackOnClose&) = delete;

    // A project with a file whose settings encrypt it or its downloaded files.
    static bool Packs(const CVQDoc& doc);
    // False while another program holds the project: it stays open (and unpacked) until that
    // one has ended.
    bool Ready() const;
    // Why it is not ready: the message that names the holder.
    const std::string& Refusal() const;
    // Packs what the settings ask for, once the project was saved, then lets the lock go (the
    // project may go right after).
    void Pack(CVQPrivacy& privacy);

private:
    CVQDoc& m_doc;
    std::unique_ptr<CVQDownloadLockHold> m_hold;
};
