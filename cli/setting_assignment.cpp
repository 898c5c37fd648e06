// KEY=VALUE assignments read through the template reader, with the ranges of the settings.
#include "cli/setting_assignment.h"

#include "core/address/text_util.h"
#include "core/project/project_settings.h"
#include "core/project/project_template.h"
#include "core/project/setting_ranges.h"
#include "core/resources/string_table.h"

#include <cctype>

namespace {

// Turns the assignment into a template line, with the key, blanks and tabs, then the value, and
// lets the template reader parse it.
bool ReadLine(const std::string& key, std::string_view value, CVQPrjSettings& settings) {
    std::string line = key;
    line.append(" \t\t").append(value);
    return CVQTempl::ReadText(line, settings);
}

} // namespace

namespace vq {

// The key is the trimmed, upper-cased text before the first '=', and the value is everything after
// it, untrimmed. For example, " vq_threads =4" gives "VQ_THREADS" and "4". A line with no '=' or
// an empty key fails before the value is taken.
bool ApplySettingAssignment(std::string_view assignment, CVQPrjSettings& settings,
                            std::string& error) {
    const std::string text(assignment);
    const std::size_t equals = assignment.find('=');
    std::string upperKey(equals == std::string_view::npos
                             ? std::string_view()
                             : vq::TrimBlanks(assignment.substr(0, equals)));
    if (upperKey.empty()) {
        error = VQFormat(IDS_CLI_SET_FORMAT, text.c_str());
        return false;
    }
    for (char& c : upperKey)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string_view value = assignment.substr(equals + 1);
    if (!CVQTempl::IsKey(upperKey)) {
        error = VQFormat(IDS_CLI_UNKNOWN_KEY, upperKey.c_str());
        return false;
    }
    const std::string valueText(value);
    // A line break would start a second template line that no check has seen.
    if (value.find_first_of("\r\n") != std::string_view::npos) {
        error = VQFormat(IDS_CLI_BAD_VALUE, valueText.c_str(), upperKey.c_str());
        return false;
    }
    if (const CVQSettingRange* range = vq::SettingRange(upperKey);
        range && !vq::IsInRange(*range, value)) {
        error = VQFormat(IDS_CLI_OUT_OF_RANGE, upperKey.c_str(), vq::RangeText(*range).c_str(),
                         valueText.c_str());
        return false;
    }
    // The start address is added to the existing list instead of replacing it. A quoted value is
    // unquoted, and any other value is trimmed.
    if (upperKey == "VQ_START_URL") {
        const std::string url =
            CVQTempl::QuotedValue(value).value_or(std::string(vq::TrimBlanks(value)));
        return settings.AddStartUrl(url, &error);
    }
    // The template reader starts a fresh address list; an assignment changes one setting only.
    CVQPrjSettings changed = settings;
    // If the bare value is not read and holds no quote, it is tried again in quotes, so text
    // settings can be given without quoting.
    const bool read = ReadLine(upperKey, value, changed) ||
                      (value.find('"') == std::string_view::npos &&
                       ReadLine(upperKey, "\"" + valueText + "\"", changed));
    if (!read) {
        error = VQFormat(IDS_CLI_BAD_VALUE, valueText.c_str(), upperKey.c_str());
        return false;
    }
    changed.startUrl = settings.startUrl;
    settings = std::move(changed);
    return true;
}

} // namespace vq
