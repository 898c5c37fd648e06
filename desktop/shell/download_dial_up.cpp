// Dialing for a download and hanging up after it.
#include "desktop/shell/download_dial_up.h"

#include "desktop/net/ras.h"

bool CVQDownloadDialUp::Connect(CVQDoc& doc, std::string& message) {
    if (m_ras.ConnectForDownload(doc))
        return true;
    // On failure, the connection's last error is moved into message for the caller.
    message = m_ras.TakeLastError();
    return false;
}

void CVQDownloadDialUp::DownloadEnded(CVQDoc& doc, const CVQDownloadOutcome& outcome,
                                      const CVQCountdown& countdown) {
    // This is a copy, so the flags set for this download leave m_end as it was for the next one.
    CVQDownloadEnd end = m_end;
    end.stopped = outcome.stoppedByUser;
    end.dialledByProgram = m_ras.DialledInThisRun();
    m_ras.DisconnectAfterDownload(ShouldDisconnect(end), countdown, doc);
}
