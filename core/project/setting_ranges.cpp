// The ranges of the keyed numeric settings.
#include "core/project/setting_ranges.h"

#include "core/address/text_util.h"
#include "core/project/project_settings.h"
#include "core/resources/string_table.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace {

using K = VQRangeKind;

// Widened to long long to sit in the max field; UINT32_MAX is 4294967295. Table entries that name
// only a key take the struct's defaults: Integer, 0 to 1.
constexpr long long kUnsignedMax = UINT32_MAX;

// Every integer key the template carries; a (0/1) setting admits exactly those two.
const CVQSettingRange kRanges[] = {
    {"VQ_SINGLE_URL"},
    {"VQ_THREADS", K::Integer, 1, 100},
    {"VQ_FILE_TYPES", K::Integer, 0, 511},
    {"VQ_OFFSITE"},
    {"VQ_LIM_DS"},
    {"VQ_MAX_DS", K::Decimal},
    {"VQ_LIM_FQ"},
    {"VQ_MAX_FQ", K::Integer, 0, kUnsignedMax},
    {"VQ_LIM_MAXFS"},
    {"VQ_MAX_MAXFS", K::Decimal},
    {"VQ_LIM_MINFS"},
    {"VQ_MAX_MINFS", K::Decimal},
    {"VQ_LIM_TIME"},
    {"VQ_MAX_TIME", K::Integer, 0, kUnsignedMax},
    {"VQ_TR_UPDATE", K::Integer, 0, 3},
    {"VQ_TR_HTML"}, // a template writes 1 for "Only HTML Files", 0 for all
    {"VQ_TR_INIT"},
    {"VQ_TR_EXTBR"},
    {"VQ_TR_PR_EXTBR"},
    {"VQ_TR_LIMIT_F"},
    {"VQ_TR_MAX_F", K::Integer, 0, 100000},
    {"VQ_TR_STRUCT"},
    {"VQ_TR_ONLYD"},
    {"VQ_DIRSTR", K::Integer, 0, 2},
    {"VQ_UMETHOD", K::Integer, 0, 2},
    {"VQ_UPDLINKS", K::Integer, 0, 2},
    {"VQ_TIMEOUT", K::Integer, 10, 600},
    {"VQ_RETRIES", K::Integer, 0, 100},
    {"VQ_LIM_L"},
    {"VQ_MAX_L", K::Integer, 0, 32000},
    {"VQ_LIM_OL"},
    {"VQ_MAX_OL", K::Integer, 0, 32000},
    {"VQ_DOWN"},
    {"VQ_PROTOCOL", K::Integer, 1, 15},
    {"VQ_DETPREV"},
    {"VQ_KEEPHTML"},
    {"VQ_REPORT"},
    {"VQ_RENAMEHTML"},
    {"VQ_PAGEBREAK"},
    {"VQ_FASTPARSE"},
    {"VQ_HTMLLOGIN"},
    {"VQ_HTMLFORMS"},
    {"VQ_KEEPLOGFILE"},
    {"VQ_KEEPQUERY"},
    {"VQ_DOWNLDPAUSE", K::Integer, 0, 3600},
    {"VQ_IMAGEALWAYS"},
    {"VQ_DELOUTDATED"},
    {"VQ_CHECKCACHE"},
    {"VQ_NONHTMLALWAYS"},
    {"VQ_CONVERTWHENDWNLD"},
    {"VQ_CUSTOMERRORPAGE"},
    {"VQ_COPYPRTO", K::Choice, 1, 10, {1, 2, 3, 4, 10}},
    {"VQ_COPYPROJECT"},
    {"VQ_COPYDOWNLOAD"},
    {"VQ_NODEEXPORTINFO", K::Integer, 0, INT32_MAX},
    {"VQ_AUTOSYNCHPR"},
    {"VQ_FILETYPEMASK", K::Integer, 0, 511},
    {"VQ_SCALELEVEL", K::Integer, 1, 5},
    {"VQ_SCALEIMAGES"},
    {"VQ_ROBOTS"},
    {"VQ_HOSTCAP", K::Integer, 0, 100},
    {"VQ_RETRYWAITMAX", K::Integer, 0, 3600},
};

// Disk space in MB; a larger figure turns into bytes beyond what a double counts reliably.
constexpr double kMaxDiskSpaceMb = 1e301;

// Compared without regard to case, so "vq_max_ds" is also shown in MB; every other size key goes
// through KB.
bool IsDiskSpace(std::string_view key) {
    return vq::EqualsIgnoreCase(key, "VQ_MAX_DS");
}

// Takes only text that is wholly one number once blanks are trimmed and a single leading '+' is
// dropped. from_chars itself refuses '+', hence the strip. "++5", "12abc", "" and a long long out
// of range all give nullopt.
template <typename T> std::optional<T> WholeNumber(std::string_view text) {
    text = vq::TrimBlanks(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    T value{};
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

namespace vq {

// A linear search of the table without regard to case; the first matching entry is returned.
const CVQSettingRange* SettingRange(std::string_view key) {
    for (const CVQSettingRange& range : kRanges)
        if (vq::EqualsIgnoreCase(key, range.key))
            return &range;
    return nullptr;
}

bool IsInRange(const CVQSettingRange& range, std::string_view value) {
    // Decimal checks only the lower bound and ignores max. The default min of 0 refuses "-1".
    if (range.kind == VQRangeKind::Decimal) {
        const std::optional<double> number = WholeNumber<double>(value);
        // isfinite is needed because from_chars for double accepts "inf" and "nan".
        return number && std::isfinite(*number) && *number >= static_cast<double>(range.min);
    }
    // For Integer and Choice, "1.5" fails here because the parse must reach the end of the text.
    const std::optional<long long> number = WholeNumber<long long>(value);
    if (!number)
        return false;
    // Choice ignores min and max. For VQ_COPYPRTO, "5" lies within 1 to 10 but is not listed, so
    // it is refused.
    if (range.kind == VQRangeKind::Choice) {
        for (int choice : range.choices)
            if (*number == choice)
                return true;
        return false;
    }
    // Both bounds are inclusive. For VQ_THREADS, "100" passes and "0" fails.
    return *number >= range.min && *number <= range.max;
}

std::string RangeText(const CVQSettingRange& range) {
    const auto number = [](long long value) { return std::to_string(value); };
    switch (range.kind) {
    case VQRangeKind::Decimal:
        // Only the minimum is named, matching IsInRange's one-sided check.
        return VQFormat(IDS_RANGE_OR_MORE, number(range.min).c_str());
    case VQRangeKind::Choice: {
        // "1, 2, 3, 4 or 10": the list's separator between all but the last two.
        std::string text;
        std::size_t i = 0;
        // For {1, 2, 3, 4, 10}: the first value starts the text, the middle values are appended
        // with the list separator, and the last is joined through IDS_RANGE_EITHER. A one-value
        // list yields just that number.
        for (int choice : range.choices) {
            if (i == 0)
                text = number(choice);
            else if (i + 1 == range.choices.size())
                text = VQFormat(IDS_RANGE_EITHER, text.c_str(), number(choice).c_str());
            else
                text += VQText(IDS_RANGE_LIST_SEPARATOR) + number(choice);
            ++i;
        }
        return text;
    }
    case VQRangeKind::Integer:
        break;
    }
    // Ranges one apart, such as the 0 to 1 flags, use the either form. Wider ones, such as
    // VQ_TIMEOUT's 10 to 600, use the span form.
    const int format = range.max == range.min + 1 ? IDS_RANGE_EITHER : IDS_RANGE_SPAN;
    return VQFormat(format, number(range.min).c_str(), number(range.max).c_str());
}

double ShownSize(std::string_view key, double bytes) {
    return IsDiskSpace(key) ? MbFromBytes(bytes) : KbFromBytes(bytes);
}

// Negative, infinite and NaN input is refused for both units.
std::optional<double> BytesFromShownSize(std::string_view key, std::string_view shown) {
    const std::optional<double> number = WholeNumber<double>(shown);
    if (!number || !std::isfinite(*number) || *number < 0)
        return std::nullopt;
    if (IsDiskSpace(key))
        return *number <= kMaxDiskSpaceMb ? std::optional(BytesFromMb(*number)) : std::nullopt;
    // The KB figure has no upper bound, so the converted bytes are tested for finiteness instead.
    const double bytes = BytesFromKb(*number);
    return std::isfinite(bytes) ? std::optional(bytes) : std::nullopt;
}

std::string ShownSizeRangeText(std::string_view key) {
    // These texts state the same bounds that BytesFromShownSize enforces.
    return IsDiskSpace(key) ? VQFormat(IDS_RANGE_SPAN, "0", "1e301")
                            : VQFormat(IDS_RANGE_OR_MORE, "0");
}

} // namespace vq
