// Passwords for the terminal front end: a file, standard input or a prompt without echo.
#include "cli/password_source.h"

#include "core/export/privacy.h"
#include "core/resources/string_table.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <istream>
#include <ostream>
#include <termios.h>
#include <unistd.h>

namespace {

using vq::kPasswordMax;

// The outcome of ReadLine: a line was read, there was no input at all, or there were more than
// kPasswordMax bytes before the newline.
enum class VQLine { Read, Empty, TooLong };

// The first line, up to kPasswordMax bytes, without reading the rest of the input.
VQLine ReadLine(std::istream& in, std::string& line) {
    line.clear();
    char c = 0;
    // Stops at the first newline and leaves the rest of the stream unread.
    while (in.get(c) && c != '\n') {
        // A line of exactly kPasswordMax bytes is accepted. One more byte before the newline makes
        // it TooLong, with nothing further read.
        if (line.size() == kPasswordMax)
            return VQLine::TooLong;
        line += c;
    }
    // A "\r\n" line end leaves a '\r', which is dropped here.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // Empty only when nothing was read and the stream has ended. A lone newline gives Read with an
    // empty line, which Checked then judges.
    return line.empty() && !in ? VQLine::Empty : VQLine::Read;
}

// One answer typed on the terminal with the echo off.
std::optional<std::string> AskTerminal(int tty, const std::string& question) {
    if (::write(tty, question.data(), question.size()) < 0)
        return std::nullopt;
    termios old{};
    // Echo is turned off only if the terminal's settings could be read, and it is restored from
    // that same copy afterwards.
    const bool echoOff = ::tcgetattr(tty, &old) == 0;
    if (echoOff) {
        termios quiet = old;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(tty, TCSAFLUSH, &quiet);
    }
    std::string answer;
    char c = 0;
    bool ended = false;
    while (::read(tty, &c, 1) == 1) {
        if (c == '\n' || c == '\r') {
            ended = true;
            break;
        }
        // Typing goes on to the end of the line; what is beyond the limit is not kept.
        if (answer.size() <= kPasswordMax)
            answer += c;
    }
    if (echoOff)
        ::tcsetattr(tty, TCSAFLUSH, &old);
    // The typed newline was not echoed, so one is written to move to the next line.
    [[maybe_unused]] const ssize_t written = ::write(tty, "\n", 1);
    // An answer counts only when a newline or carriage return ends it. End of input or a read
    // error gives none.
    return ended ? std::optional<std::string>(answer) : std::nullopt;
}

} // namespace

CVQPasswordSource::CVQPasswordSource(std::string passwordFile, std::istream& in, std::ostream& err)
    : m_file(std::move(passwordFile)), m_in(in), m_err(err) {}

std::optional<std::string> CVQPasswordSource::Get(bool confirm) {
    // The password is read and checked only on the first call. Later calls return the cached
    // result, refused or not, without asking again.
    if (!m_read) {
        m_read = true;
        m_password = Checked(ReadOnce(confirm));
    }
    return m_password;
}

// Every command refuses alike what cannot be a password: nothing, blanks, a whole file's worth.
std::optional<std::string> CVQPasswordSource::Checked(std::optional<std::string> password) {
    if (!password)
        return password;
    if (password->size() > kPasswordMax) {
        TooLong();
        return std::nullopt;
    }
    if (vq::PasswordIsBlank(*password)) {
        m_err << VQFormat(IDS_CLI_PASSWORD_BLANK, SourceName().c_str()) << '\n';
        return std::nullopt;
    }
    if (!vq::PasswordIsAscii(*password)) {
        m_err << VQText(IDS_PASSWORD_NOT_ASCII) << '\n';
        return std::nullopt;
    }
    return password;
}

void CVQPasswordSource::TooLong() {
    m_err << VQFormat(IDS_CLI_PASSWORD_TOO_LONG, SourceName().c_str(),
                      static_cast<int>(kPasswordMax))
          << '\n';
}

std::string CVQPasswordSource::SourceName() const {
    // Uses the same choice of source as ReadOnce, so messages name where the password was really
    // read.
    if (m_file == "-" || (m_file.empty() && !::isatty(STDIN_FILENO)))
        return VQText(IDS_CLI_STANDARD_INPUT);
    if (m_file.empty())
        return VQText(IDS_CLI_THE_TERMINAL);
    return "'" + m_file + "'";
}

std::optional<std::string> CVQPasswordSource::ReadOnce(bool confirm) {
    // For "-" or a redirected standard input, the password is the first line of m_in; only a real
    // terminal gets a prompt.
    if (m_file == "-" || (m_file.empty() && !::isatty(STDIN_FILENO)))
        return FirstLine(m_in, true);
    if (m_file.empty())
        return Prompt(confirm);
    // Binary mode leaves any '\r' before the newline for ReadLine to remove.
    std::ifstream file(m_file, std::ios::binary);
    if (!file) {
        m_err << VQFormat(IDS_CLI_PASSWORD_FILE_ERROR, m_file.c_str(), std::strerror(errno))
              << '\n';
        return std::nullopt;
    }
    return FirstLine(file, false);
}

// An empty standard input gave no password at all; an empty file gave an empty one.
std::optional<std::string> CVQPasswordSource::FirstLine(std::istream& in, bool standardInput) {
    std::string line;
    switch (ReadLine(in, line)) {
    case VQLine::Read:
        return line;
    case VQLine::TooLong:
        TooLong();
        return std::nullopt;
    case VQLine::Empty:
        break;
    }
    if (!standardInput)
        return std::string();
    m_err << VQText(IDS_CLI_NO_PASSWORD) << '\n';
    return std::nullopt;
}

std::optional<std::string> CVQPasswordSource::Prompt(bool confirm) {
    // Opens the controlling terminal itself, so the prompt works even when standard input or
    // output are redirected. Without a terminal there is no password.
    const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (tty < 0) {
        m_err << VQText(IDS_CLI_NO_PASSWORD) << '\n';
        return std::nullopt;
    }
    std::optional<std::string> password = AskTerminal(tty, VQText(IDS_CLI_PASSWORD_PROMPT));
    if (password && confirm) {
        const std::optional<std::string> again = AskTerminal(tty, VQText(IDS_CLI_CONFIRM_PROMPT));
        // If the second answer fails or differs, the first one is dropped too.
        if (!again || *again != *password) {
            m_err << VQText(IDS_FAILED_CONFIRM_PASSWORD) << '\n';
            password.reset();
        }
    }
    ::close(tty);
    return password;
}
