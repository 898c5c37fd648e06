/*
 * Builds a CVQCommandLine from one command-line string or from arguments the shell has already
 * split. Each token is first matched against the switch table. A token that is no switch, and any
 * quoted token, is offered as the project's file name; only the first nonempty one is kept, joined
 * to the base folder by ResolvePath.
 */
#include "core/session/command_line.h"

#include "core/address/text_util.h"

namespace {

// Sets the flag a switch names; false when the token is no switch.
bool ApplySwitch(CVQCommandLine& line, std::string_view token) {
    struct Switch {
        std::string_view name;
        bool CVQCommandLine::*flag;
    };
    static constexpr Switch kSwitches[] = {
        {"-D", &CVQCommandLine::download},      {"-E", &CVQCommandLine::exit},
        {"-DISC", &CVQCommandLine::disconnect}, {"-SHUT", &CVQCommandLine::shutdown},
        {"-CONV", &CVQCommandLine::convert},
    };
    for (const Switch& s : kSwitches) {
        // Whole tokens are compared, so "-disc" sets only disconnect and "-DX" is no switch but a
        // file name.
        if (vq::EqualsIgnoreCase(token, s.name)) {
            line.*s.flag = true;
            return true;
        }
    }
    return false;
}

void TakeFileName(CVQCommandLine& line, std::string_view name, std::string_view base) {
    // Only the first nonempty name counts: later names are dropped, and an empty quoted "" leaves
    // the place for the next one.
    if (line.projectPath.empty() && !name.empty())
        line.projectPath = CVQCommandLine::ResolvePath(name, base);
}

} // namespace

CVQCommandLine CVQCommandLine::Parse(std::string_view text, std::string_view base) {
    CVQCommandLine line;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        // A quoted token is never tested as a switch, and a missing closing quote makes it run to
        // the end: -d "my file" gives download plus the name my file.
        if (text[i] == '"') {
            const std::size_t close = text.find('"', i + 1);
            const std::size_t end = close == std::string_view::npos ? text.size() : close;
            TakeFileName(line, text.substr(i + 1, end - i - 1), base);
            i = close == std::string_view::npos ? text.size() : close + 1;
            continue;
        }
        std::size_t end = text.find(' ', i);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view token = text.substr(i, end - i);
        if (!ApplySwitch(line, token))
            TakeFileName(line, token, base);
        i = end;
    }
    return line;
}

CVQCommandLine CVQCommandLine::Parse(const std::vector<std::string>& args, std::string_view base) {
    CVQCommandLine line;
    for (const std::string& arg : args)
        if (!ApplySwitch(line, arg))
            TakeFileName(line, arg, base);
    return line;
}

std::string CVQCommandLine::ResolvePath(std::string_view path, std::string_view base) {
    if (base.empty() || path.empty() || path.front() == '/')
        return std::string(path);
    // Every ".." in the path counts, and what precedes the last one is dropped: base /home/u/prj
    // with ../../x/p gives two climbs, folder /home and rest /x/p, so /home/x/p.
    std::size_t ups = 0;
    std::size_t afterLast = 0;
    for (std::size_t pos = path.find(".."); pos != std::string_view::npos;
         pos = path.find("..", pos + 2)) {
        ++ups;
        afterLast = pos + 2;
    }
    std::string folder(base);
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (ups == 0)
        return folder + "/" + std::string(path);
    for (std::size_t n = 0; n < ups; ++n) {
        const std::size_t slash = folder.rfind('/');
        folder.resize(slash == std::string::npos ? 0 : slash);
    }
    std::string rest(path.substr(afterLast));
    if (!rest.empty() && rest.front() != '/')
        rest.insert(rest.begin(), '/');
    return folder + rest;
}
