// The terminal front end's help: texts wrapped at 80 columns, the meaning of every setting key,
// and the manual page made from the help of every command.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <string_view>

namespace vq {

// text broken between words into lines of at most width characters; every line after the first
// (and the first too when indentFirst) starts with indent blanks.
std::string WrappedText(std::string_view text, std::size_t width, std::size_t indent,
                        bool indentFirst = true);

// The string of a setting key's meaning ("VQ_THREADS": files downloaded at the same time).
int KeyMeaningId(std::string_view key);

// The manual page (man(7) markup) of the program and its commands, from their help.
std::string ManualPage(const CLI::App& app);

} // namespace vq

// CLI11's help with each description wrapped at 80 columns under its column.
class CVQHelpFormatter : public CLI::Formatter {
public:
    CVQHelpFormatter();
    std::string make_help(const CLI::App* app, std::string name,
                          CLI::AppFormatMode mode) const override;
};
