// Where the terminal front end takes a password from. Never from the command line, where other
// users of the machine can read it: from a file ("-" for standard input), from a prompt on the
// terminal without echo, or, without a terminal, from the first line of standard input.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

class CVQPasswordSource {
public:
    // passwordFile: a file whose first line is the password, "-" for standard input, or empty.
    CVQPasswordSource(std::string passwordFile, std::istream& in, std::ostream& err);

    // The password; the same one on every call. With confirm a prompt asks twice and the two
    // answers must match. std::nullopt (after a message on err) when there is none to read, the
    // answers differ, or it is refused: empty or blank, longer than 1024 bytes (read no further),
    // or holding a character above code 127.
    std::optional<std::string> Get(bool confirm = false);

private:
    std::optional<std::string> ReadOnce(bool confirm);
    std::optional<std::string> Prompt(bool confirm);
    std::optional<std::string> FirstLine(std::istream& in, bool standardInput);
    std::optional<std::string> Checked(std::optional<std::string> password);
    void TooLong();
    // Where the password came from, for a message.
    std::string SourceName() const;

    std::string m_file;
    std::istream& m_in;
    std::ostream& m_err;
    bool m_read = false;
    std::optional<std::string> m_password;
};
