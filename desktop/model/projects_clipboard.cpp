// The "VQ_PROJECTS" clipboard block.
#include "desktop/model/projects_clipboard.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>

namespace {

// The byte limit a value longer than a field is cut to.
constexpr std::size_t kMaxValue = 258;
// Each project takes two fixed fields, name then file, with no separator.
constexpr std::size_t kRecord = 2 * vq::kClipField;
// The most addresses one paste yields; lines after that are not read.
constexpr std::size_t kMaxAddresses = 100;

// Cut at a character's first byte, so that a cut value stays valid UTF-8.
std::string_view Cut(std::string_view value) {
    // A value shorter than a field is kept whole; a longer one is cut at 258 bytes, moved back so
    // the cut falls before a character's first byte.
    if (value.size() < vq::kClipField)
        return value;
    std::size_t size = kMaxValue;
    while (size > 0 && (static_cast<unsigned char>(value[size]) & 0xC0) == 0x80)
        --size;
    return value.substr(0, size);
}

// The value is written into a field of kClipField bytes padded with NULs.
void PutField(std::string& out, std::string_view value) {
    std::string field(vq::kClipField, '\0');
    const std::string_view cut = Cut(value);
    std::copy(cut.begin(), cut.end(), field.begin());
    out += field;
}

// The value ends at the first NUL, or fills the whole field when there is none.
std::string GetField(std::string_view field) {
    return std::string(field.substr(0, field.find('\0')));
}

bool HasProtocol(std::string_view line) {
    const std::size_t colon = line.find("://");
    return colon != std::string_view::npos && colon > 0 &&
           std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(colon),
                       [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

} // namespace

namespace vq {

std::string EncodeClipProjects(const std::vector<CVQClipProject>& projects) {
    // The count goes first as four bytes, least significant first: three projects give 03 00 00
    // 00.
    std::string out(4, '\0');
    const auto count = static_cast<std::uint32_t>(projects.size());
    for (int i = 0; i < 4; ++i)
        out[static_cast<std::size_t>(i)] = static_cast<char>((count >> (8 * i)) & 0xFF);
    for (const CVQClipProject& project : projects) {
        PutField(out, project.name);
        PutField(out, project.file);
    }
    return out;
}

std::vector<CVQClipProject> DecodeClipProjects(std::string_view block) {
    // A block too short for the count gives no projects.
    if (block.size() < 4)
        return {};
    std::uint32_t count = 0;
    for (int i = 0; i < 4; ++i)
        count |= static_cast<std::uint32_t>(
                     static_cast<unsigned char>(block[static_cast<std::size_t>(i)]))
                 << (8 * i);
    // The count is trusted only as far as full records are present: a count of 5 with bytes for
    // two records gives two, and a trailing partial record is ignored.
    const std::size_t present = (block.size() - 4) / kRecord;
    const std::size_t n = std::min<std::size_t>(count, present);
    std::vector<CVQClipProject> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string_view record = block.substr(4 + i * kRecord, kRecord);
        out.push_back(
            {GetField(record.substr(0, kClipField)), GetField(record.substr(kClipField))});
    }
    return out;
}

std::string PasteCopyPath(const std::string& path,
                          const std::function<bool(const std::string&)>& exists, int& n) {
    // Example "/p/site.vqp" gives "/p/site_2.vqp", then "_3" and so on; a dot in a directory name
    // or at the start of the file name is not an extension.
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    const std::string base = hasExtension ? path.substr(0, dot) : path;
    const std::string extension = hasExtension ? path.substr(dot) : std::string();
    for (n = 2; n <= 1001; ++n) {
        std::string candidate = base + "_" + std::to_string(n) + extension;
        if (!exists(candidate))
            return candidate;
    }
    // No free name from _2 to _1001: n is 0 and the result empty.
    n = 0;
    return {};
}

std::string PasteProjectCopy(const std::string& file, int& n) {
    namespace fs = std::filesystem;
    // symlink_status makes a dangling link count as taken, so it is never written through.
    const auto taken = [](const std::string& path) {
        std::error_code ec;
        return fs::exists(fs::symlink_status(path, ec));
    };
    const std::string target = PasteCopyPath(file, taken, n);
    std::error_code ec;
    // copy_options::none makes the copy fail when the target appeared since the check; any failure
    // sets n to 0 and returns an empty path.
    if (target.empty() || !fs::copy_file(file, target, fs::copy_options::none, ec) || ec) {
        n = 0;
        return {};
    }
    return target;
}

std::vector<std::string> PastedAddresses(std::string_view text) {
    std::vector<std::string> out;
    while (!text.empty() && out.size() < kMaxAddresses) {
        const std::size_t end = text.find('\n');
        std::string line(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // A carriage return is removed wherever it stands, then blanks and tabs are trimmed from
        // both ends; a line of blanks becomes empty and is skipped.
        line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
        line.erase(0, line.find_first_not_of(" \t"));
        line.erase(line.find_last_not_of(" \t") + 1);
        if (line.empty())
            continue;
        out.push_back(HasProtocol(line) ? line : "http://" + line);
    }
    return out;
}

} // namespace vq
