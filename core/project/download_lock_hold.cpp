// Taking and returning a project's download lock.
#include "core/project/download_lock_hold.h"

#include "core/project/doc.h"

CVQDownloadLockHold::CVQDownloadLockHold(CVQDoc& doc) : m_doc(doc) {
    m_held = m_doc.LockForDownload(&m_refusal);
}

CVQDownloadLockHold::~CVQDownloadLockHold() {
    if (m_held)
        m_doc.UnlockDownload();
}
