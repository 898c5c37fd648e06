/*
 * Turns the project's directory setting into a save directory. It fills "[%d]" and "[%t]" from
 * local time, falls back to the default download directory when the result is empty, ends the path
 * in "/" and creates it. RenameByType changes the extension of the last path segment and keeps any
 * "^" query part at the end.
 */
#include "core/address/save_directory.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
    for (std::size_t pos = text.find(what); pos != std::string::npos;
         pos = text.find(what, pos + with.size()))
        text.replace(pos, what.size(), with);
}

} // namespace

std::string ExpandDirectoryMacros(std::string_view projectDir, const std::tm& t) {
    std::string out(projectDir);
    char buf[32];
    // tm_year counts from 1900, so 105 becomes 5 and is printed as "05", while 99 stays "99".
    const int year = t.tm_year < 100 ? t.tm_year : t.tm_year - 100;
    std::snprintf(buf, sizeof buf, "%02d%02d%02d", t.tm_mon + 1, t.tm_mday, year % 100);
    ReplaceAll(out, "[%d]", buf);
    std::snprintf(buf, sizeof buf, "%02d_%02d_%02d", t.tm_hour, t.tm_min, t.tm_sec);
    ReplaceAll(out, "[%t]", buf);
    return out;
}

CVQSaveDirectory ExpandSaveDirectory(std::string_view projectDir,
                                     std::string_view defaultDownloadDir, bool expandMacros) {
    CVQSaveDirectory result;
    if (expandMacros) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        result.inUse = ExpandDirectoryMacros(projectDir, local);
    } else {
        result.inUse = std::string(projectDir);
    }
    std::string dir = result.inUse.empty() ? std::string(defaultDownloadDir) : result.inUse;
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    result.saveDir = dir;
    // The trailing slash is dropped before creating. A save directory of "/" leaves nothing to
    // create and counts as created.
    dir.pop_back();
    result.created = dir.empty() || CreateDirectories(dir);
    return result;
}

bool CreateDirectories(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return !ec || ec != std::errc::no_such_file_or_directory;
}

std::string RenameByType(std::string_view path, std::string_view newExtension) {
    const std::size_t nameStart =
        path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1;
    // The search starts at the file name, so a "^" in a directory name is left alone.
    const std::size_t caret = path.find('^', nameStart);
    const std::string_view base = path.substr(0, caret);
    const std::string_view query =
        caret == std::string_view::npos ? std::string_view{} : path.substr(caret);
    const std::size_t dot = base.rfind('.');
    // A dot before nameStart belongs to a directory: "d.x/page^a" with "htm" gives
    // "d.x/page.htm^a".
    std::string out(dot != std::string_view::npos && dot >= nameStart ? base.substr(0, dot) : base);
    out += '.';
    out += newExtension;
    out += query;
    return out;
}
