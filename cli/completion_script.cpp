// Bash and zsh completion from the command tree: the listed commands (a command without a group
// is the build's own and stays unlisted), and the named options of the program and of each.
#include "cli/completion_script.h"

#include <CLI/CLI.hpp>
#include <sstream>
#include <vector>

namespace {

// One named option as the scripts offer it: every spelling with its dashes, and the description
// that only the zsh script shows.
struct OptionWord {
    std::vector<std::string> names; // "-q", "--quiet"
    std::string description;
};

// A command whose group is empty is left out of both scripts. It can still run, but it is never
// offered for completion.
std::vector<const CLI::App*> ListedCommands(const CLI::App& app) {
    return app.get_subcommands([](const CLI::App* c) { return !c->get_group().empty(); });
}

// Only nonpositional options count. Short names get one dash and come before long names, which get
// two, so "-q,--quiet" gives {"-q", "--quiet"}. An option with no name of either kind is dropped.
std::vector<OptionWord> NamedOptions(const CLI::App& command) {
    std::vector<OptionWord> words;
    for (const CLI::Option* option :
         command.get_options([](const CLI::Option* o) { return o->nonpositional(); })) {
        OptionWord word;
        for (const std::string& name : option->get_snames())
            word.names.push_back("-" + name);
        for (const std::string& name : option->get_lnames())
            word.names.push_back("--" + name);
        word.description = option->get_description();
        if (!word.names.empty())
            words.push_back(std::move(word));
    }
    return words;
}

// Flattens every spelling into one space-separated word list for "compgen -W": {-q, --quiet} and
// {--help} give "-q --quiet --help".
std::string Joined(const std::vector<OptionWord>& options) {
    std::string line;
    for (const OptionWord& option : options)
        for (const std::string& name : option.names)
            line += (line.empty() ? "" : " ") + name;
    return line;
}

// A description as its first line, with what zsh would read as its own escaped: the colon that
// ends a command's name (inCommand), the brackets around an option's description, and the single
// quotes around either.
std::string ZshText(std::string text, bool inCommand) {
    // Only the first line is kept, because each zsh entry must stay on one line of the script.
    if (const std::size_t end = text.find('\n'); end != std::string::npos)
        text.erase(end);
    std::string escaped;
    for (const char c : text) {
        // Each entry is written inside single quotes. A quote becomes '\'', which closes the
        // quoted word, adds an escaped quote and opens the word again.
        if (c == '\'')
            escaped += "'\\''";
        else if ((inCommand && c == ':') || (!inCommand && (c == '[' || c == ']')))
            escaped += std::string("\\") + c;
        else
            escaped += c;
    }
    return escaped;
}

// An option with one spelling becomes '-q[text]'. Several spellings become '(-q
// --quiet)'{-q,--quiet}'[text]': the parenthesised group stops zsh offering the other spellings
// once one is typed, and the brace expansion gives one spec per spelling.
void WriteZshOptions(std::ostream& out, const std::vector<OptionWord>& options) {
    for (const OptionWord& option : options) {
        const std::string description = ZshText(option.description, false);
        if (option.names.size() == 1) {
            out << "    '" << option.names.front() << "[" << description << "]'\n";
            continue;
        }
        std::string group;
        std::string braces;
        for (const std::string& name : option.names) {
            group += (group.empty() ? "" : " ") + name;
            braces += (braces.empty() ? "" : ",") + name;
        }
        out << "    '(" << group << ")'{" << braces << "}'[" << description << "]'\n";
    }
}

} // namespace

namespace vq {

// The script scans the words before the cursor for the first listed command name, then adds that
// command's options to the program's own. A word starting with a dash completes from those
// options, and the first plain word completes from the command names. Anything else falls back,
// through "-o default", to file names.
std::string BashCompletion(const CLI::App& app) {
    const std::vector<const CLI::App*> commands = ListedCommands(app);
    std::string names;
    for (const CLI::App* command : commands)
        names += (names.empty() ? "" : " ") + command->get_name();
    std::ostringstream out;
    out << "# bash completion for velloquin-cli, written by velloquin-cli from its own commands.\n"
        << "_velloquin_cli() {\n"
        << "    local cur=${COMP_WORDS[COMP_CWORD]} command= i\n"
        << "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
        << "        case ${COMP_WORDS[i]} in\n"
        << "        " <<
        [&] {
            // The names joined with "|" form one bash case pattern, for example
            // "download|mirror|convert".
            std::string alternatives;
            for (const CLI::App* command : commands)
                alternatives += (alternatives.empty() ? "" : "|") + command->get_name();
            return alternatives;
        }()
        << ") command=${COMP_WORDS[i]}; break ;;\n"
        << "        esac\n"
        << "    done\n"
        << "    local options='" << Joined(NamedOptions(app)) << "'\n"
        << "    case $command in\n";
    // Each command gets its own case arm. The leading space inside "options+=' " keeps its words
    // apart from the program's options.
    for (const CLI::App* command : commands)
        out << "    " << command->get_name() << ") options+=' " << Joined(NamedOptions(*command))
            << "' ;;\n";
    out << "    esac\n"
        << "    if [[ $cur == -* ]]; then\n"
        << "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
        << "    elif [[ -z $command ]]; then\n"
        << "        # The first word is a command, or a project file or an address.\n"
        << "        COMPREPLY=($(compgen -W '" << names << "' -- \"$cur\"))\n"
        << "    fi\n"
        << "}\n"
        << "complete -o default -F _velloquin_cli velloquin-cli\n";
    return out.str();
}

// "_arguments -C" sets a state. The first word enters "command", which offers the command names
// through _describe plus file names (a project or an address). Later words enter "arguments",
// which takes the options of the command in $line[1] together with the program's options.
std::string ZshCompletion(const CLI::App& app) {
    const std::vector<const CLI::App*> commands = ListedCommands(app);
    std::ostringstream out;
    out << "#compdef velloquin-cli\n"
        << "# zsh completion for velloquin-cli, written by velloquin-cli from its own commands.\n"
        << "_velloquin-cli() {\n"
        << "  local curcontext=$curcontext state line\n"
        << "  local -a program_options commands command_options\n"
        << "  program_options=(\n";
    WriteZshOptions(out, NamedOptions(app));
    out << "  )\n  commands=(\n";
    // _describe reads "name:description", so ZshText escapes any colon in the description.
    for (const CLI::App* command : commands)
        out << "    '" << command->get_name() << ":" << ZshText(command->get_description(), true)
            << "'\n";
    out << "  )\n"
        << "  _arguments -C $program_options '1: :->command' '*:: :->arguments'\n"
        << "  case $state in\n"
        << "  command)\n"
        << "    _describe -t commands 'velloquin-cli command' commands\n"
        << "    _files\n"
        << "    ;;\n"
        << "  arguments)\n"
        << "    case $line[1] in\n";
    // One case arm per listed command fills command_options. A command outside these arms gets
    // only the program's options.
    for (const CLI::App* command : commands) {
        out << "    " << command->get_name() << ")\n      command_options=(\n";
        WriteZshOptions(out, NamedOptions(*command));
        out << "      ) ;;\n";
    }
    out << "    esac\n"
        << "    _arguments $program_options $command_options '*:file:_files'\n"
        << "    ;;\n"
        << "  esac\n"
        << "}\n"
        << "_velloquin-cli \"$@\"\n";
    return out.str();
}

} // namespace vq
