// Wrapped help, key meanings and the manual page.
#include "cli/help_text.h"

#include "core/resources/string_table.h"

#include <algorithm>
#include <sstream>
#include <utility>

namespace {

// Help and manual lines are wrapped to this many characters.
constexpr std::size_t kWidth = 80;
// The column where option descriptions begin. The formatter's constructor gives CLI11 the same
// column width, so WrapLine can find descriptions there.
constexpr std::size_t kColumn = 26;

// Setting keys and the string IDs of their meanings, searched in order by KeyMeaningId.
constexpr std::pair<std::string_view, int> kMeanings[] = {
    {"VQ_START_URL", IDS_KEY_START_URL},
    {"VQ_SINGLE_URL", IDS_KEY_SINGLE_URL},
    {"VQ_USER_ID", IDS_KEY_USER_ID},
    {"VQ_PASSWORD", IDS_KEY_PASSWORD},
    {"VQ_PROJECT_DIR", IDS_KEY_PROJECT_DIR},
    {"VQ_TITLE", IDS_KEY_TITLE},
    {"VQ_THREADS", IDS_KEY_THREADS},
    {"VQ_FILE_TYPES", IDS_KEY_FILE_TYPES},
    {"VQ_OFFSITE", IDS_KEY_OFFSITE},
    {"VQ_LIM_DS", IDS_KEY_LIM_DS},
    {"VQ_MAX_DS", IDS_KEY_MAX_DS},
    {"VQ_LIM_FQ", IDS_KEY_LIM_FQ},
    {"VQ_MAX_FQ", IDS_KEY_MAX_FQ},
    {"VQ_LIM_MAXFS", IDS_KEY_LIM_MAXFS},
    {"VQ_MAX_MAXFS", IDS_KEY_MAX_MAXFS},
    {"VQ_LIM_MINFS", IDS_KEY_LIM_MINFS},
    {"VQ_MAX_MINFS", IDS_KEY_MAX_MINFS},
    {"VQ_LIM_TIME", IDS_KEY_LIM_TIME},
    {"VQ_MAX_TIME", IDS_KEY_MAX_TIME},
    {"VQ_TR_UPDATE", IDS_KEY_TR_UPDATE},
    {"VQ_TR_HTML", IDS_KEY_TR_HTML},
    {"VQ_TR_INIT", IDS_KEY_TR_INIT},
    {"VQ_TR_EXTBR", IDS_KEY_TR_EXTBR},
    {"VQ_TR_PR_EXTBR", IDS_KEY_TR_PR_EXTBR},
    {"VQ_TR_LIMIT_F", IDS_KEY_TR_LIMIT_F},
    {"VQ_TR_MAX_F", IDS_KEY_TR_MAX_F},
    {"VQ_TR_STRUCT", IDS_KEY_TR_STRUCT},
    {"VQ_TR_ONLYD", IDS_KEY_TR_ONLYD},
    {"VQ_DIRSTR", IDS_KEY_DIRSTR},
    {"VQ_UMETHOD", IDS_KEY_UMETHOD},
    {"VQ_UPDLINKS", IDS_KEY_UPDLINKS},
    {"VQ_TIMEOUT", IDS_KEY_TIMEOUT},
    {"VQ_RETRIES", IDS_KEY_RETRIES},
    {"VQ_LIM_L", IDS_KEY_LIM_L},
    {"VQ_MAX_L", IDS_KEY_MAX_L},
    {"VQ_LIM_OL", IDS_KEY_LIM_OL},
    {"VQ_MAX_OL", IDS_KEY_MAX_OL},
    {"VQ_DOWN", IDS_KEY_DOWN},
    {"VQ_PROTOCOL", IDS_KEY_PROTOCOL},
    {"VQ_DETPREV", IDS_KEY_DETPREV},
    {"VQ_KEEPHTML", IDS_KEY_KEEPHTML},
    {"VQ_AGENTID", IDS_KEY_AGENTID},
    {"VQ_DEFFNAME", IDS_KEY_DEFFNAME},
    {"VQ_REPORT", IDS_KEY_REPORT},
    {"VQ_RENAMEHTML", IDS_KEY_RENAMEHTML},
    {"VQ_PAGEBREAK", IDS_KEY_PAGEBREAK},
    {"VQ_FASTPARSE", IDS_KEY_FASTPARSE},
    {"VQ_HTMLLOGIN", IDS_KEY_HTMLLOGIN},
    {"VQ_HTMLFORMS", IDS_KEY_HTMLFORMS},
    {"VQ_KEEPLOGFILE", IDS_KEY_KEEPLOGFILE},
    {"VQ_KEEPQUERY", IDS_KEY_KEEPQUERY},
    {"VQ_DOWNLDPAUSE", IDS_KEY_DOWNLDPAUSE},
    {"VQ_IMAGEALWAYS", IDS_KEY_IMAGEALWAYS},
    {"VQ_DELOUTDATED", IDS_KEY_DELOUTDATED},
    {"VQ_REFERERURL", IDS_KEY_REFERERURL},
    {"VQ_CHECKCACHE", IDS_KEY_CHECKCACHE},
    {"VQ_NONHTMLALWAYS", IDS_KEY_NONHTMLALWAYS},
    {"VQ_CONVERTWHENDWNLD", IDS_KEY_CONVERTWHENDWNLD},
    {"VQ_CUSTOMERRORPAGE", IDS_KEY_CUSTOMERRORPAGE},
    {"VQ_COPYPRTO", IDS_KEY_COPYPRTO},
    {"VQ_COPYPRDIRNAME", IDS_KEY_COPYPRDIRNAME},
    {"VQ_COPYPROJECT", IDS_KEY_COPYPROJECT},
    {"VQ_COPYDOWNLOAD", IDS_KEY_COPYDOWNLOAD},
    {"VQ_COPYPRZIPPASSWORD", IDS_KEY_COPYPRZIPPASSWORD},
    {"VQ_DELIMITER", IDS_KEY_DELIMITER},
    {"VQ_NODEEXPORTINFO", IDS_KEY_NODEEXPORTINFO},
    {"VQ_AUTOSYNCHPR", IDS_KEY_AUTOSYNCHPR},
    {"VQ_FILETYPEMASK", IDS_KEY_FILETYPEMASK},
    {"VQ_STORAGENAME", IDS_KEY_STORAGENAME},
    {"VQ_READERDRIVE", IDS_KEY_READERDRIVE},
    {"VQ_SCALELEVEL", IDS_KEY_SCALELEVEL},
    {"VQ_SCALEIMAGES", IDS_KEY_SCALEIMAGES},
    {"VQ_ROBOTS", IDS_NET_KEY_ROBOTS},
    {"VQ_HOSTCAP", IDS_NET_KEY_HOSTCAP},
    {"VQ_RETRYWAITMAX", IDS_NET_KEY_RETRYWAITMAX},
    {"VQ_FILE_EXT", IDS_KEY_FILE_EXT},
    {"VQ_URL_FILTER", IDS_KEY_URL_FILTER}};

// A help line "  name      description" too long for the width: the description wrapped under
// its column; any other long line wrapped at its own indent.
std::string WrapLine(const std::string& line) {
    if (line.size() <= kWidth)
        return line;
    const std::size_t column = kColumn;
    // A two-column line starts with two blanks, has a blank just before column 26 and a non-blank
    // at it, so the description begins exactly there. line[column] is in range because only lines
    // longer than 80 reach this test.
    const bool twoColumns =
        line.starts_with("  ") && line[column] != ' ' && line[column - 1] == ' ';
    if (twoColumns)
        return line.substr(0, column) + vq::WrappedText(line.substr(column), kWidth, column, false);
    // min stops an all-blank line from taking npos as its indent; such a line becomes its own
    // prefix with nothing left to wrap.
    const std::size_t indent = std::min(line.find_first_not_of(' '), line.size());
    return line.substr(0, indent) + vq::WrappedText(line.substr(indent), kWidth, indent, false);
}

// man(7) needs a backslash and a leading dot or quote escaped.
std::string Roff(const std::string& text) {
    std::string out;
    for (char c : text)
        out += c == '\\' ? std::string("\\e") : c == '-' ? std::string("\\-") : std::string(1, c);
    // Only the text's first character is tested. A \& in front stops roff from reading a leading
    // dot or quote as a request.
    if (!out.empty() && (out.front() == '.' || out.front() == '\''))
        out.insert(0, "\\&");
    return out;
}

// The help of one command as --help prints it, whichever command the line chose.
std::string Help(const CLI::App& app, const CLI::App& command) {
    const std::string name =
        &command == &app ? app.get_name() : app.get_name() + " " + command.get_name();
    // Uses the program's formatter, which main sets to CVQHelpFormatter, so the manual gets the
    // same wrapped text as --help.
    return app.get_formatter()->make_help(&command, name, CLI::AppFormatMode::Normal);
}

} // namespace

namespace vq {

std::string WrappedText(std::string_view text, std::size_t width, std::size_t indent,
                        bool indentFirst) {
    std::string out = indentFirst ? std::string(indent, ' ') : std::string();
    // Counts the columns already on the current line. With indentFirst the blanks were just added;
    // without it the caller has already written that many characters, so both cases start at
    // indent.
    std::size_t lineLength = indentFirst ? indent : indent; // the first line's column
    // Splits on any whitespace, so runs of blanks and line breaks in text become single blanks.
    std::istringstream words{std::string(text)};
    std::string word;
    bool first = true;
    while (words >> word) {
        // A word that would pass width starts a new indented line. Example: width 80, line at
        // column 75, a 6-letter word: 75+1+6 = 82 > 80, so it moves down. A word longer than the
        // room is still put whole on its line, never broken.
        if (!first && lineLength + 1 + word.size() > width) {
            out += "\n" + std::string(indent, ' ');
            lineLength = indent;
        } else if (!first) {
            out += ' ';
            ++lineLength;
        }
        out += word;
        lineLength += word.size();
        first = false;
    }
    return out;
}

// A linear search over kMeanings; a key it does not list gives 0.
int KeyMeaningId(std::string_view key) {
    for (const auto& [name, id] : kMeanings)
        if (name == key)
            return id;
    return 0;
}

std::string ManualPage(const CLI::App& app) {
    std::ostringstream page;
    // Writes the title, name, synopsis and description, then the program's own help as OPTIONS.
    // .nf and .fi keep the help's line breaks instead of letting roff fill the text.
    page << ".TH VELLOQUIN-CLI 1 \"\" \"" << Roff(VQText(IDS_CLI_VERSION)) << "\"\n"
         << ".SH NAME\nvelloquin\\-cli \\- " << Roff(VQText(IDS_CLI_MAN_NAME)) << "\n"
         << ".SH SYNOPSIS\n.nf\n"
         << Roff(VQText(IDS_CLI_MAN_SYNOPSIS)) << "\n.fi\n"
         << ".SH DESCRIPTION\n"
         << Roff(app.get_description()) << "\n"
         << ".SH OPTIONS\n.nf\n"
         << Roff(Help(app, app)) << ".fi\n";
    // One section per command with a non-empty group; main puts manual and completion in group "",
    // so they are left out.
    for (const CLI::App* command :
         app.get_subcommands([](const CLI::App* c) { return !c->get_group().empty(); }))
        page << ".SH COMMAND " << Roff(command->get_name()) << "\n.nf\n"
             << Roff(Help(app, *command)) << ".fi\n";
    page << ".SH EXIT STATUS\n" << Roff(VQText(IDS_CLI_MAN_EXIT)) << "\n";
    return page.str();
}

} // namespace vq

// Sets CLI11's description column to kColumn, the column WrapLine expects.
CVQHelpFormatter::CVQHelpFormatter() {
    column_width(kColumn);
}

std::string CVQHelpFormatter::make_help(const CLI::App* app, std::string name,
                                        CLI::AppFormatMode mode) const {
    // CLI11 formats the help as usual. Each of its lines is then wrapped on its own and ended with
    // a newline.
    const std::string text = CLI::Formatter::make_help(app, std::move(name), mode);
    std::string out;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        out += WrapLine(line) + "\n";
    return out;
}
