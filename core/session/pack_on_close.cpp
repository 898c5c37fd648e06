// Packing a project as it closes.
#include "core/session/pack_on_close.h"

#include "core/export/privacy.h"
#include "core/project/doc.h"
#include "core/project/download_lock_hold.h"

CVQPackOnClose::CVQPackOnClose(CVQDoc& doc) : m_doc(doc) {
    // Only a packing project takes the lock; otherwise m_hold stays null, Ready is true and Pack
    // does nothing.
    if (Packs(doc))
        m_hold = std::make_unique<CVQDownloadLockHold>(doc);
}

CVQPackOnClose::~CVQPackOnClose() = default;

bool CVQPackOnClose::Packs(const CVQDoc& doc) {
    if (!doc.IsValid() || doc.PathName().empty())
        return false;
    const std::shared_ptr<const CVQPrjSettings> settings = doc.Settings();
    return settings->encryptProjectFiles || settings->encryptDownloadedFiles;
}

bool CVQPackOnClose::Ready() const {
    return !m_hold || m_hold->Held();
}

const std::string& CVQPackOnClose::Refusal() const {
    // A static empty string keeps the returned reference valid when no hold exists.
    static const std::string kNone;
    return m_hold ? m_hold->Refusal() : kNone;
}

void CVQPackOnClose::Pack(CVQPrivacy& privacy) {
    if (m_hold && m_hold->Held())
        privacy.EncryptOnClose(m_doc);
    // The lock is let go even when nothing was packed, so a second Pack does nothing.
    m_hold.reset();
}
