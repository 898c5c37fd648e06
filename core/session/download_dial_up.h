// The dial-up connection around a download, as both front ends run it: the program's CVQRas
// dials when the engine starts, and when the download ends the line is hung up when the command
// line, the scheduled run or the program options ask for it.
#pragma once

#include "core/engine/engine_hooks.h"
#include "core/session/after_download.h"

class CVQRas;

class CVQDownloadDialUp : public CVQDialUp {
public:
    // end holds what decides the disconnection (the command line, a scheduled run, the
    // options); ras outlives the object.
    CVQDownloadDialUp(CVQRas& ras, CVQDownloadEnd end) : m_ras(ras), m_end(std::move(end)) {}

    bool Connect(CVQDoc& doc, std::string& message) override;
    void DownloadEnded(CVQDoc& doc, const CVQDownloadOutcome& outcome,
                       const CVQCountdown& countdown) override;

private:
    CVQRas& m_ras;
    CVQDownloadEnd m_end;
};
