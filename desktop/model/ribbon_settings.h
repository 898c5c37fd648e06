// The "Download" category of the ribbon edits the open project's settings directly: each field's
// range and what a change does, so that the widgets only pass the typed values on.
#pragma once

class CVQDoc;
struct CVQPrjSettings;

enum class VQRibbonField {
    kThreads,       // "Number of Connections (1-100): ", VQ_THREADS
    kSiteLevels,    // "Limit Site Links", VQ_MAX_L, 0-32000
    kOffsiteLevels, // "Limit Offsite Links", VQ_MAX_OL, 0-32000
    kTimeout,       // "Timeout (sec)", VQ_TIMEOUT, 10-600
    kRetries,       // "Retries", VQ_RETRIES, 0-100
    kPause,         // "Pause (sec)", VQ_DOWNLDPAUSE, 0-3600
};

enum class VQRibbonSwitch {
    kSiteLevels,    // VQ_LIM_L
    kOffsiteLevels, // VQ_LIM_OL
};

namespace vq {

int RibbonValue(const CVQPrjSettings& settings, VQRibbonField field);
bool RibbonSwitch(const CVQPrjSettings& settings, VQRibbonSwitch which);

// Sets a field of the project when value lies in its range and differs from the project's; the
// project is then marked modified. False when nothing changed.
bool SetRibbonValue(CVQDoc& doc, VQRibbonField field, int value);
bool SetRibbonSwitch(CVQDoc& doc, VQRibbonSwitch which, bool on);

} // namespace vq
