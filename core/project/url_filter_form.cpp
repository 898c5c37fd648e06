// Bringing URL filter patterns to the form the matcher reads.
#include "core/project/url_filter_form.h"

#include <algorithm>
#include <string_view>

namespace vq {

namespace {

std::string Trimmed(std::string_view text) {
    // Only spaces and tabs count as blanks; other whitespace stays.
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

std::string ServerForm(const std::string& typed) {
    std::string server = Trimmed(typed);
    if (const std::size_t scheme = server.find("://"); scheme != std::string::npos)
        server.erase(0, scheme + 3);
    while (!server.empty() && server.back() == '/')
        server.pop_back();
    return server;
}

std::string DirectoryForm(const std::string& typed) {
    std::string directory = Trimmed(typed);
    std::replace(directory.begin(), directory.end(), '\\', '/');
    const std::size_t first = directory.find_first_not_of('/');
    // Leading slashes go; a text made only of slashes becomes empty.
    directory.erase(0, first == std::string::npos ? directory.size() : first);
    // "shop/", "shop/*" and "shop/*/" all mean the directory "shop" here.
    for (;;) {
        if (!directory.empty() && directory.back() == '/')
            directory.pop_back();
        else if (directory.size() > 2 && directory.ends_with("/*"))
            directory.resize(directory.size() - 2);
        else
            break;
    }
    return directory;
}

std::string FileForm(const std::string& typed) {
    std::string file = Trimmed(typed);
    const std::size_t first = file.find_first_not_of('/');
    file.erase(0, first == std::string::npos ? file.size() : first);
    return file;
}

} // namespace

bool NormalizeUrlFilter(CVQUrl& filter) {
    const std::string directory = DirectoryForm(filter.directory);
    if (directory.empty() && !Trimmed(filter.directory).empty())
        return false;
    filter.server = ServerForm(filter.server);
    filter.directory = directory;
    filter.file = FileForm(filter.file);
    return true;
}

} // namespace vq
