// The projects list file.
#include "desktop/model/projects_list_file.h"

#include "platform/user_dirs.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

// The characters Trim strips from both ends of a line; this also removes the CR left over when CR
// LF text is split at LF.
constexpr std::string_view kWhite = " \t\r\n\v\f";
constexpr std::string_view kCrLf = "\r\n";

// A value as a line can hold it.
std::string OneLine(std::string_view value) {
    // For example, "a\r\nb" becomes "a  b", with two spaces.
    std::string out(value);
    for (char& c : out) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    return out;
}

// Each folder becomes an opening line, its children's lines, then a closing line, recursing depth
// first in child order: the order the reader rebuilds.
void WriteChildren(const CVQProjectNode& node, std::string& out) {
    for (const auto& child : node.children) {
        if (child->IsFolder()) {
            out += "<FOLDER name=\"" + OneLine(child->name) + "\"/>";
            out += kCrLf;
            WriteChildren(*child, out);
            out += "</FOLDER>";
            out += kCrLf;
            continue;
        }
        out += "<PROJECT name=\"" + OneLine(child->name) + "\" file=\"" + OneLine(child->file) +
               "\" status=\"" + std::to_string(child->status) + "\"/>";
        out += kCrLf;
    }
}

std::string_view Trim(std::string_view line) {
    const std::size_t first = line.find_first_not_of(kWhite);
    if (first == std::string_view::npos)
        return {};
    // For example, "\t<FOLDER name=\"x\"/>\r" gives the text from '<' through '>'; a line of only
    // white space gives an empty view.
    return line.substr(first, line.find_last_not_of(kWhite) - first + 1);
}

// Reads the values of one line in their written order, each after the one before, so that a
// name holding "file=" cannot be taken for the file.
class CVQLineValues {
public:
    explicit CVQLineValues(std::string_view line) : m_line(line) {}

    // The text between the first double quote after key and the next one; empty when the key or
    // a quote is missing.
    std::string Next(std::string_view key) {
        // A missing key or quote leaves m_from where it was, so the next key is still searched
        // from the same place.
        const std::size_t at = m_line.find(key, m_from);
        if (at == std::string_view::npos)
            return {};
        const std::size_t open = m_line.find('"', at + key.size());
        if (open == std::string_view::npos)
            return {};
        const std::size_t close = m_line.find('"', open + 1);
        if (close == std::string_view::npos)
            return {};
        m_from = close + 1;
        return std::string(m_line.substr(open + 1, close - open - 1));
    }

private:
    std::string_view m_line;
    std::size_t m_from = 0;
};

// from_chars reads leading digits only: "5" gives 5 and "3x" gives 3. An empty or non-numeric
// text, or a number beyond int's range, gives 0.
int Status(std::string_view text) {
    int value = 0;
    const std::from_chars_result result =
        std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() ? value : 0;
}

// The reader's place in the tree while lines come.
struct CVQReadState {
    CVQProjectsList& list;
    CVQProjectNode* parent = nullptr; // none until the ALL_PROJECTS line
    // The number of kept folders between parent and the root; it is compared with kMaxDepth before
    // a folder is added.
    int depth = 0;
    int dropped = 0; // folders deeper than kMaxDepth whose end is still to come
};

// False when reading ends.
bool ReadLine(std::string_view line, CVQReadState& state) {
    line = Trim(line);
    // The tag is the text up to the first white space, so "<FOLDER name=..." gives "<FOLDER",
    // while a closing tag is the whole trimmed line.
    const std::string_view tag = line.substr(0, line.find_first_of(" \t\r\n"));
    if (tag == "<ALL_PROJECTS") {
        // A repeated ALL_PROJECTS line renames the root and sends later lines back to the root,
        // keeping everything read before it.
        state.list.Root().name = CVQLineValues(line).Next("name=");
        state.parent = &state.list.Root();
        state.depth = 0;
        state.dropped = 0;
        return true;
    }
    if (!state.parent)
        return true;
    if (tag == "</ALL_PROJECTS>")
        return false;
    if (tag == "<FOLDER") {
        // With kMaxDepth 64, a 65th nested folder is counted in dropped instead of added. Its
        // entries go into the 64th folder, and its closing line is consumed by dropped below.
        if (state.depth >= CVQProjectsList::kMaxDepth) {
            ++state.dropped;
            return true;
        }
        CVQProjectNode& folder =
            state.list.AddFolder(*state.parent, CVQLineValues(line).Next("name="));
        folder.expanded = true;
        state.parent = &folder;
        ++state.depth;
    } else if (tag == "</FOLDER>") {
        if (state.dropped > 0) {
            --state.dropped;
        } else if (state.parent->parent) {
            state.parent = state.parent->parent;
            --state.depth;
        }
    } else if (tag == "<PROJECT") {
        CVQLineValues values(line);
        std::string name = values.Next("name=");
        std::string file = values.Next("file=");
        const int status = Status(values.Next("status="));
        state.list.AddProject(*state.parent, std::move(name), std::move(file), status);
        state.parent->expanded = true;
    }
    return true;
}

} // namespace

namespace vq {

std::string WriteProjectsList(const CVQProjectsList& list) {
    std::string out = "<ALL_PROJECTS name=\"" + OneLine(list.Root().name) + "\"/>";
    out += kCrLf;
    WriteChildren(list.Root(), out);
    out += "</ALL_PROJECTS>";
    out += kCrLf;
    return out;
}

void ReadProjectsList(std::string_view text, CVQProjectsList& list) {
    CVQReadState state{list};
    while (!text.empty()) {
        // Lines are split at LF only; Trim removes a trailing CR. Text after the last LF is read
        // as the last line.
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!ReadLine(line, state))
            return;
    }
}

std::string ProjectsListPath() {
    return vq::ProgramDataFolder() + "/" + std::string(kProjectsListFileName);
}

void LoadProjectsList(const std::string& path, CVQProjectsList& list) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return;
    // gcount gives the bytes actually read, so a shorter file leaves no trailing NULs in text.
    std::string text(kProjectsListMaxBytes, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    ReadProjectsList(text, list);
}

bool SaveProjectsList(const std::string& path, const CVQProjectsList& list) {
    const std::string text = WriteProjectsList(list);
    const std::string temp = path + ".tmp";
    std::error_code error;
    // A failure here is not reported on its own; the write below then fails to open the temporary
    // file and returns false.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        // A failed write or flush removes the partial temporary file. The stream closes at the
        // brace, before the rename.
        if (!out.write(text.data(), static_cast<std::streamsize>(text.size())) || !out.flush()) {
            std::remove(temp.c_str());
            return false;
        }
    }
    // The finished temporary file is renamed onto path; if the rename fails, the temporary file is
    // removed.
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

} // namespace vq
