// The redrawn progress line.
#include "cli/percent_line.h"

#include "cli/terminal_observer.h"

#include <ostream>

CVQPercentLine::CVQPercentLine(std::ostream& out, std::function<std::string(int percent)> text)
    : m_out(out), m_text(std::move(text)), m_terminal(CVQTerminalObserver::StdoutIsTerminal()) {}

CVQPercentLine::~CVQPercentLine() {
    // m_shown stays -1 until Continue has run, so a line never drawn is not wiped. \x1b[K erases
    // to the end of the line.
    if (m_terminal && m_shown >= 0)
        m_out << '\r' << "\x1b[K" << std::flush;
}

bool CVQPercentLine::Continue(int percent) {
    // Redraws only when the percentage changes. It always returns true, so this progress never
    // cancels the work.
    if (m_terminal && percent != m_shown)
        m_out << '\r' << m_text(percent) << std::flush;
    m_shown = percent;
    return true;
}
