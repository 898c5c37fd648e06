// The progress of an export job: the progress window when there is one, else the status line
// with the text and the percentage, the download's stop request cancelling.
#pragma once

#include "core/export/zip_export.h"

#include <string>

class CVQDoc;

class CVQExportSteps {
public:
    // statusText: what the status line shows before " (N%)" without a progress window.
    CVQExportSteps(CVQDoc& doc, CVQExportProgress* progress, std::string statusText);

    // Shows percent; false when the user cancelled or the download's stop request is set.
    bool Show(int percent);
    // Shows done of total.
    bool Step(std::size_t done, std::size_t total);
    bool Cancelled() const { return m_cancelled; }
    // Tells the user why the job ends (the first failure only, nothing once cancelled) and
    // hands the text to the progress window; always false, the job's result.
    bool Fail(const std::string& text);
    bool HasWindow() const { return m_progress != nullptr; }

private:
    CVQDoc& m_doc;
    CVQExportProgress* m_progress;
    std::string m_statusText;
    bool m_cancelled = false;
    bool m_told = false;
    int m_shown = -1;
};
