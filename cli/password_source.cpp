// Passwords for the terminal front end: a file, standard input or a prompt without echo.
#include "cli/password_source.h"

#include "desktop/export/privacy.h"
#include "desktop/resources/string_table.h"

#include <fcntl.h>
#include <fstream>
#include <istream>
#include <ostream>
#include <termios.h>
#include <unistd.h>

namespace {

bool ReadLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line))
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

// One answer typed on the terminal with the echo off.
std::optional<std::string> AskTerminal(int tty, const std::string& question) {
    if (::write(tty, question.data(), question.size()) < 0)
        return std::nullopt;
    termios old{};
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
        answer += c;
    }
    if (echoOff)
        ::tcsetattr(tty, TCSAFLUSH, &old);
    [[maybe_unused]] const ssize_t written = ::write(tty, "\n", 1);
    return ended ? std::optional<std::string>(answer) : std::nullopt;
}

} // namespace

CVQPasswordSource::CVQPasswordSource(std::string passwordFile, std::istream& in, std::ostream& err)
    : m_file(std::move(passwordFile)), m_in(in), m_err(err) {}

std::optional<std::string> CVQPasswordSource::Get(bool confirm) {
    if (!m_read) {
        m_read = true;
        m_password = ReadOnce(confirm);
        if (m_password && !vq::PasswordIsAscii(*m_password)) {
            m_err << VQText(IDS_PASSWORD_NOT_ASCII) << '\n';
            m_password.reset();
        }
    }
    return m_password;
}

std::optional<std::string> CVQPasswordSource::ReadOnce(bool confirm) {
    std::string line;
    if (m_file == "-" || (m_file.empty() && !::isatty(STDIN_FILENO))) {
        if (ReadLine(m_in, line))
            return line;
        m_err << VQText(IDS_CLI_NO_PASSWORD) << '\n';
        return std::nullopt;
    }
    if (m_file.empty())
        return Prompt(confirm);
    std::ifstream file(m_file, std::ios::binary);
    if (file && ReadLine(file, line))
        return line;
    m_err << VQFormat(IDS_CANNOT_OPEN_FILE, m_file.c_str()) << '\n';
    return std::nullopt;
}

std::optional<std::string> CVQPasswordSource::Prompt(bool confirm) {
    const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (tty < 0) {
        m_err << VQText(IDS_CLI_NO_PASSWORD) << '\n';
        return std::nullopt;
    }
    std::optional<std::string> password = AskTerminal(tty, VQText(IDS_CLI_PASSWORD_PROMPT));
    if (password && confirm) {
        const std::optional<std::string> again = AskTerminal(tty, VQText(IDS_CLI_CONFIRM_PROMPT));
        if (!again || *again != *password) {
            m_err << VQText(IDS_FAILED_CONFIRM_PASSWORD) << '\n';
            password.reset();
        }
    }
    ::close(tty);
    return password;
}
