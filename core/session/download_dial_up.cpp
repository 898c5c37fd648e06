// Dialing for a download and hanging up after it.
#include "core/session/download_dial_up.h"

#include "core/net/dial_up.h"
#include "core/project/doc.h"

bool CVQDownloadDialUp::Connect(CVQDoc& doc, std::string& message) {
    if (m_ras.ConnectForDownload(doc))
        return true;
    message = m_ras.TakeLastError();
    return false;
}

void CVQDownloadDialUp::DownloadEnded(CVQDoc& doc, const CVQDownloadOutcome& outcome,
                                      const CVQCountdown& countdown) {
    CVQDownloadEnd end = m_end;
    end.stopped = outcome.stoppedByUser;
    end.dialledByProgram = m_ras.DialledInThisRun();
    // The line's countdown, like the engine's own, ends at a stop request.
    CVQRas::Countdown ask;
    if (countdown)
        ask = [&countdown, &doc](int seconds, const std::string& text) {
            return countdown(seconds, text, doc.Run().stopRequest);
        };
    m_ras.DisconnectAfterDownload(ShouldDisconnect(end), ask, doc);
}
