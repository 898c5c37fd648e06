// Progress and cancel of an export job.
#include "core/export/export_steps.h"

#include "core/project/doc.h"

#include <algorithm>

CVQExportSteps::CVQExportSteps(CVQDoc& doc, CVQExportProgress* progress, std::string statusText)
    : m_doc(doc), m_progress(progress), m_statusText(std::move(statusText)) {}

bool CVQExportSteps::Show(int percent) {
    percent = std::clamp(percent, 0, 100);
    if (m_progress) {
        // Once Continue returns false, the job stays cancelled even if later calls would return
        // true.
        m_cancelled = m_cancelled || !m_progress->Continue(percent);
        return !m_cancelled;
    }
    // m_shown starts at -1, so the first call always writes the status line; repeats of the same
    // percent do not.
    if (percent != m_shown)
        m_doc.Status(m_statusText + " (" + std::to_string(percent) + "%)");
    m_shown = percent;
    m_cancelled = m_cancelled || m_doc.Run().stopRequest;
    return !m_cancelled;
}

bool CVQExportSteps::Fail(const std::string& text) {
    // m_told is set even while cancelled, so a failure after a cancel also stays silent later.
    if (!m_cancelled && !m_told) {
        m_doc.Message(text, VQIcon::Stop);
        if (m_progress)
            m_progress->Failed(text);
    }
    m_told = true;
    return false;
}

bool CVQExportSteps::Step(std::size_t done, std::size_t total) {
    // For example, 3 of 8 gives 37 by integer division; an empty job shows 100.
    return Show(total == 0 ? 100 : static_cast<int>(100 * done / total));
}
