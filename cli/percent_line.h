// A progress line of the terminal ("Exporting: 42%"), redrawn in place on a terminal and
// wiped when the work ends; nothing on a pipe.
#pragma once

#include "core/export/zip_export.h"

#include <functional>
#include <iosfwd>
#include <string>

class CVQPercentLine : public CVQExportProgress {
public:
    // text: the line for a percentage.
    CVQPercentLine(std::ostream& out, std::function<std::string(int percent)> text);
    ~CVQPercentLine() override;
    CVQPercentLine(const CVQPercentLine&) = delete;
    CVQPercentLine& operator=(const CVQPercentLine&) = delete;

    bool Continue(int percent) override;

private:
    std::ostream& m_out;
    const std::function<std::string(int)> m_text;
    const bool m_terminal;
    int m_shown = -1;
};
