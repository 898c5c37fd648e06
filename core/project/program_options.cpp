// Reading and writing the program options, the window state and the history lists.
#include "core/project/program_options.h"

#include "core/address/text_util.h"
#include "platform/registry.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <variant>

namespace {

using Options = CVQProgramOptions;

// The usual overload set for std::visit: each lambda handles one alternative of
// OptionValue::member, and the guide below deduces the lambda types.
template <typename... Fs> struct Overloaded : Fs... { using Fs::operator()...; };
template <typename... Fs> Overloaded(Fs...) -> Overloaded<Fs...>;

// One named value; the variant's alternative picks how ReadValue and WriteValue convert it, and
// scrambled takes effect only for string members.
struct OptionValue {
    const char* name;
    std::variant<bool Options::*, int Options::*, std::string Options::*,
                 std::optional<CVQDate> Options::*>
        member;
    bool scrambled = false;
};

// Section "Options" in declaration order: the order values are written in.
const OptionValue kOptionValues[] = {
    {"FirstRun", &Options::firstRun},
    {"UseProxy", &Options::useProxy},
    {"ProxyAddress", &Options::proxyAddress},
    {"ProxyPort", &Options::proxyPort},
    {"FtpProxyAddress", &Options::ftpProxyAddress},
    {"FtpProxyPort", &Options::ftpProxyPort},
    {"ProxyUserID", &Options::proxyUserId},
    {"ProxyPassword", &Options::proxyPassword, true},
    {"UseCache", &Options::useCache},
    {"Redirect", &Options::redirect},
    {"AutoLoad", &Options::autoLoad},
    {"AutoSave", &Options::autoSave},
    {"AutoSaveTime", &Options::autoSaveTime},
    {"AutoSaveValue", &Options::autoSaveValue},
    {"FontHeight", &Options::fontHeight},
    {"FontWeight", &Options::fontWeight},
    {"FontScript", &Options::fontScript},
    {"FontName", &Options::fontName},
    {"HideWarnings", &Options::hideWarnings},
    {"Wizards", &Options::wizards},
    {"RemFind", &Options::remFind},
    {"RemURL", &Options::remUrl},
    {"RemBrowserURL", &Options::remBrowserUrl},
    {"RemTemplateFileNames", &Options::remTemplateFileNames},
    {"UseLngFile", &Options::useLngFile},
    {"LngFile", &Options::lngFile},
    {"UseTemplFile", &Options::useTemplFile},
    {"TemplFile", &Options::templFile},
    {"ConnType", &Options::connType},
    {"RasEntry", &Options::rasEntry},
    {"RasUserID", &Options::rasUserId},
    {"RasUserPsw", &Options::rasUserPsw, true},
    {"AutoDisconn", &Options::autoDisconn},
    {"AutoShutdown", &Options::autoShutdown},
    {"UseTray", &Options::useTray},
    {"ShowWelcome", &Options::showWelcome},
    {"ShowFirstPage", &Options::showFirstPage},
    {"ShowTips", &Options::showTips},
    {"SkinType", &Options::skinType},
    {"SkinStyle", &Options::skinStyle},
    {"UseRibbonUI", &Options::useRibbonUi},
    {"UseSkinFile", &Options::useSkinFile},
    {"SkinFile", &Options::skinFile},
    {"LastDir", &Options::lastDir},
    {"LastFilesDir", &Options::lastFilesDir},
    {"LastCopyDir", &Options::lastCopyDir},
    {"CheckUpdates", &Options::checkUpdates},
    {"CheckInterval", &Options::checkInterval},
    {"VersionUpdated", &Options::versionUpdated},
    {"VersionURL", &Options::versionUrl},
    {"BackupProject", &Options::backupProject},
    {"MaximizedBrowser", &Options::maximizedBrowser},
    {"CopyPrTo", &Options::copyPrTo},
    {"StorageName", &Options::storageName},
    {"ReaderDrive", &Options::readerDrive},
    {"NoPacing", &Options::noPacing},
    {"DeviceRoot", &Options::deviceRoot},
};

// Only Load reads this value; Save never writes it back.
const OptionValue kInstallerValue = {"ProjectWizardStartDownload",
                                     &Options::projectWizardStartDownload};

struct WindowValue {
    const char* name;
    int CVQWindowState::*member;
};

// Section Desktop, read and written in this order.
const WindowValue kWindowValues[] = {
    {"ShowState", &CVQWindowState::showState},
    {"Left", &CVQWindowState::left},
    {"Top", &CVQWindowState::top},
    {"Right", &CVQWindowState::right},
    {"Bottom", &CVQWindowState::bottom},
    {"SplitPos", &CVQWindowState::splitPos},
    {"ShowContents", &CVQWindowState::showContents},
    {"ShowToolBar", &CVQWindowState::showToolBar},
    {"ShowStatusBar", &CVQWindowState::showStatusBar},
};

struct HistoryList {
    const char* name;
    std::vector<std::string> Options::*member;
};

// The four lists of section ExOptions; name is the prefix of each list's count and of its numbered
// entries.
const HistoryList kHistoryLists[] = {
    {"Find", &Options::findList},
    {"URL", &Options::urlList},
    {"BrowserURL", &Options::browserUrlList},
    {"TemplateFile", &Options::templateFileList},
};

// Each reader passes the value in memory as the default or checks HasValue first, so a missing
// name leaves the member as it was.
void ReadValue(const CVQRegistry& registry, std::string_view section, const OptionValue& value,
               Options& options) {
    const std::string_view name = value.name;
    std::visit(Overloaded{
                   [&](bool Options::*member) {
                       // Any nonzero stored integer reads as true.
                       options.*member = registry.ReadInt(section, name, options.*member) != 0;
                   },
                   [&](int Options::*member) {
                       options.*member = registry.ReadInt(section, name, options.*member);
                   },
                   [&](std::string Options::*member) {
                       // Without this check the empty default of ReadString would blank the
                       // member.
                       if (!registry.HasValue(section, name))
                           return;
                       const std::string text = registry.ReadString(section, name, "");
                       // ScramblePassword is its own inverse, so the same call that scrambles the
                       // password on write recovers it here.
                       options.*member = value.scrambled ? vq::ScramblePassword(text) : text;
                   },
                   [&](std::optional<CVQDate> Options::*member) {
                       // Only a present value replaces the date; a text that ParseVersionDate
                       // refuses leaves no date at all.
                       if (registry.HasValue(section, name))
                           options.*member =
                               vq::ParseVersionDate(registry.ReadString(section, name, ""));
                   },
               },
               value.member);
}

void WriteValue(CVQRegistry& registry, std::string_view section, const OptionValue& value,
                const Options& options) {
    const std::string_view name = value.name;
    std::visit(Overloaded{
                   [&](bool Options::*member) {
                       // Booleans are stored as 1 or 0, matching the nonzero test on read.
                       registry.WriteInt(section, name, options.*member ? 1 : 0);
                   },
                   [&](int Options::*member) { registry.WriteInt(section, name, options.*member); },
                   [&](std::string Options::*member) {
                       const std::string& text = options.*member;
                       registry.WriteString(section, name,
                                            value.scrambled ? vq::ScramblePassword(text) : text);
                   },
                   [&](std::optional<CVQDate> Options::*member) {
                       // No date, or one before 1970, is written as an empty string.
                       registry.WriteString(section, name, vq::FormatVersionDate(options.*member));
                   },
               },
               value.member);
}

// The face name of a font holds at most 31 bytes; a cut never splits a UTF-8 sequence.
void LimitFontName(std::string& name) {
    if (name.size() <= Options::kMaxFontName)
        return;
    std::size_t cut = Options::kMaxFontName;
    // Backing up while the first dropped byte is a continuation byte (10xxxxxx) moves the cut to
    // the start of its sequence: with a two-byte character at bytes 30 and 31 the cut goes from 31
    // to 30 and 30 bytes stay.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    name.resize(cut);
}

void LoadOptions(const CVQRegistry& registry, Options& options) {
    // The script is saved first so that an out-of-range stored value can be undone after the whole
    // section is read.
    const int fontScript = options.fontScript;
    for (const OptionValue& value : kOptionValues)
        ReadValue(registry, vq::kSectionOptions, value, options);
    // A stored 0 or negative interval becomes 1 minute.
    options.autoSaveValue = std::max(options.autoSaveValue, 1);
    if (options.fontScript < 0 || options.fontScript > 255)
        options.fontScript = fontScript;
    LimitFontName(options.fontName);
}

// Moves the rectangle (keeping its size) so that the caption stays on the screen. A stored
// rectangle without area is replaced by the default one.
void KeepReachable(CVQWindowState& window, const CVQScreenMetrics& screen) {
    // A width or height of zero or less takes the default rectangle, while the show state and the
    // other fields stay as read.
    if (window.right <= window.left || window.bottom <= window.top) {
        const CVQWindowState fallback = CVQWindowState::Default(screen);
        window.left = fallback.left;
        window.top = fallback.top;
        window.right = fallback.right;
        window.bottom = fallback.bottom;
    }
    // Moves the span so that low lies in 0..maxLow (0 when maxLow is negative) and keeps its size,
    // with high stopping at INT_MAX: on a 1024-wide screen with 36-pixel buttons maxLow is 952, so
    // left 2000 and right 2800 become 952 and 1752.
    const auto shiftInto = [](int& low, int& high, long long maxLow) {
        const long long size = static_cast<long long>(high) - low;
        const long long wanted = std::clamp<long long>(low, 0, std::max(0LL, maxLow));
        low = static_cast<int>(wanted);
        high =
            static_cast<int>(std::min<long long>(wanted + size, std::numeric_limits<int>::max()));
    };
    // Horizontally the left edge may go at most two caption button widths short of the screen's
    // right side, and vertically the top edge at most one button height short of its bottom.
    shiftInto(window.left, window.right,
              static_cast<long long>(screen.width) - 2LL * screen.captionButtonWidth);
    shiftInto(window.top, window.bottom,
              static_cast<long long>(screen.height) - screen.captionButtonHeight);
}

void LoadDesktop(const CVQRegistry& registry, CVQWindowState& window,
                 const CVQScreenMetrics& screen) {
    // Kept to restore an out-of-range stored show state below.
    const int showState = window.showState;
    for (const WindowValue& value : kWindowValues)
        window.*value.member =
            registry.ReadInt(vq::kSectionDesktop, value.name, window.*value.member);
    // Only the three show commands a window placement records; anything else could start the
    // program with an invisible window.
    if (window.showState < CVQWindowState::kShowNormal ||
        window.showState > CVQWindowState::kShowMaximized)
        window.showState = showState;
    KeepReachable(window, screen);
}

bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A decimal number of at most nine digits, so that it fits an int.
bool IsSmallNumber(std::string_view text) {
    // Nine digits at most (999999999) stays under the int maximum of 2147483647, so stoi and stoul
    // cannot overflow.
    return AllDigits(text) && text.size() <= 9;
}

std::string EntryName(std::string_view list, std::size_t number) {
    char digits[24];
    // %02zu pads to two digits: 1 gives "Find01", 10 gives "Find10", 11 gives "Find11".
    std::snprintf(digits, sizeof digits, "%02zu", number);
    return std::string(list) + digits;
}

// True for "Find07" and the like when the number lies outside 1..written.
bool IsStaleEntry(std::string_view name, std::string_view list, std::size_t written) {
    if (!name.starts_with(list))
        return false;
    const std::string_view digits = name.substr(list.size());
    // Names such as "FindQuant" fail the digit test and are kept.
    if (!AllDigits(digits))
        return false;
    // Ten or more digits cannot name a written entry, so such a name is stale without being
    // parsed.
    if (!IsSmallNumber(digits))
        return true;
    const std::size_t number = std::stoul(std::string(digits));
    // Number 0, as in "Find00", counts as stale too.
    return number < 1 || number > written;
}

void LoadHistory(const CVQRegistry& registry, const HistoryList& history, Options& options) {
    std::vector<std::string>& list = options.*history.member;
    const std::string name = history.name;
    // When the count is missing, the size of the list in memory stands in; a stored 15 takes 10
    // entries and a negative count takes none.
    const int count =
        registry.ReadInt(vq::kSectionExOptions, name + "Quant", static_cast<int>(list.size()));
    const std::size_t taken = std::min<std::size_t>(static_cast<std::size_t>(std::max(count, 0)),
                                                    Options::kHistoryEntries);
    std::vector<std::string> entries;
    // Each missing entry falls back to the in-memory entry at the same index, or to empty beyond
    // the list's end.
    for (std::size_t i = 0; i < taken; ++i)
        entries.push_back(registry.ReadString(vq::kSectionExOptions, EntryName(name, i + 1),
                                              i < list.size() ? list[i] : std::string()));
    list = std::move(entries);
}

// The count, then at least ten entries (empty beyond the count); numbered entries left over
// from a longer list are removed so that they cannot come back.
void SaveHistory(CVQRegistry& registry, const HistoryList& history, const Options& options) {
    const std::vector<std::string>& list = options.*history.member;
    const std::string name = history.name;
    // The count is the real size, so the empty padding entries written below are not read back as
    // items.
    registry.WriteInt(vq::kSectionExOptions, name + "Quant", static_cast<int>(list.size()));
    // A list of 3 writes Find01 to Find10 with 04 to 10 empty; a list of 12 writes Find01 to
    // Find12.
    const std::size_t written = std::max(list.size(), Options::kHistoryEntries);
    for (std::size_t i = 0; i < written; ++i)
        registry.WriteString(vq::kSectionExOptions, EntryName(name, i + 1),
                             i < list.size() ? list[i] : std::string());
    // Any Find00, or a number above written such as Find11 after a shorter save, is deleted.
    for (const std::string& value : registry.ValueNames(vq::kSectionExOptions))
        if (IsStaleEntry(value, name, written))
            registry.Remove(vq::kSectionExOptions, value);
}

} // namespace

CVQWindowState CVQWindowState::Default(const CVQScreenMetrics& screen) {
    CVQWindowState state;
    // Screens up to 1024 wide or up to 800 high start maximized: 1024 x 768 does, 1920 x 1080 does
    // not.
    state.showState = screen.width <= 1024 || screen.height <= 800 ? kShowMaximized : kShowNormal;
    // 2LL keeps the product in 64 bits; on 1920 x 1080 the rectangle is 1280 x 720 from 320, 180
    // to 1600, 900.
    const int width = static_cast<int>(screen.width * 2LL / 3);
    const int height = static_cast<int>(screen.height * 2LL / 3);
    state.left = (screen.width - width) / 2;
    state.top = (screen.height - height) / 2;
    state.right = state.left + width;
    state.bottom = state.top + height;
    return state;
}

// Delegates with the default metrics, 1024 x 768.
CVQProgramOptions::CVQProgramOptions() : CVQProgramOptions(CVQScreenMetrics{}) {}

CVQProgramOptions::CVQProgramOptions(const CVQScreenMetrics& screen)
    : window(CVQWindowState::Default(screen)) {}

void CVQProgramOptions::Load(const CVQRegistry& registry, const CVQScreenMetrics& screen) {
    // KeepReachable runs inside LoadDesktop, so the screen given here bounds the restored
    // rectangle.
    LoadDesktop(registry, window, screen);
    LoadOptions(registry, *this);
    for (const HistoryList& history : kHistoryLists)
        LoadHistory(registry, history, *this);
    ReadValue(registry, vq::kSectionInstaller, kInstallerValue, *this);
}

bool CVQProgramOptions::Save(CVQRegistry& registry) const {
    for (const WindowValue& value : kWindowValues)
        registry.WriteInt(vq::kSectionDesktop, value.name, window.*value.member);
    for (const OptionValue& value : kOptionValues)
        WriteValue(registry, vq::kSectionOptions, value, *this);
    for (const HistoryList& history : kHistoryLists)
        SaveHistory(registry, history, *this);
    // Save's result is Flush's; the results of the individual writes are not checked.
    return registry.Flush();
}

std::string CVQProgramOptions::ProxyText() const {
    std::string text = proxyAddress + ":" + std::to_string(proxyPort);
    if (!ftpProxyAddress.empty())
        text += " ftp=ftp://" + ftpProxyAddress + ":" + std::to_string(ftpProxyPort);
    return text;
}

namespace vq {

std::string ScramblePassword(std::string_view text) {
    // Reversing and then swapping makes the function its own inverse, because each step undoes
    // itself and the two steps commute.
    std::string out(text.rbegin(), text.rend());
    for (char& c : out) {
        const unsigned byte = static_cast<unsigned char>(c);
        // Even bits (mask 0x55) move up one place and odd bits (mask 0xAA) down one: 0x41 becomes
        // 0x82, and 0x82 goes back to 0x41.
        c = static_cast<char>(((byte & 0x55U) << 1) | ((byte & 0xAAU) >> 1));
    }
    return out;
}

std::optional<CVQDate> ParseVersionDate(std::string_view text) {
    const std::size_t first = text.find('/');
    if (first == std::string_view::npos)
        return std::nullopt;
    const std::size_t second = text.find('/', first + 1);
    // Exactly two slashes are required; none, one or three reject the text.
    if (second == std::string_view::npos || text.find('/', second + 1) != std::string_view::npos)
        return std::nullopt;
    const std::string_view parts[] = {TrimBlanks(text.substr(0, first)),
                                      TrimBlanks(text.substr(first + 1, second - first - 1)),
                                      TrimBlanks(text.substr(second + 1))};
    // Each trimmed part must be 1 to 9 digits, so signs, inner blanks and empty parts fail, and
    // stoi cannot overflow.
    for (std::string_view part : parts)
        if (!IsSmallNumber(part))
            return std::nullopt;
    CVQDate date;
    date.month = std::stoi(std::string(parts[0]));
    date.day = std::stoi(std::string(parts[1]));
    date.year = std::stoi(std::string(parts[2]));
    if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31 || date.year < 1970 ||
        date.year > 3000)
        return std::nullopt;
    return date;
}

std::string FormatVersionDate(const std::optional<CVQDate>& date) {
    // Years before 1970 give the empty text, which has no slash, so ParseVersionDate turns it into
    // no date on the next load.
    if (!date || date->year < 1970)
        return {};
    char text[48];
    // Month and day are padded to two digits, so month 3 gives "03", in the layout
    // ParseVersionDate reads back.
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", date->month, date->day, date->year);
    return text;
}

} // namespace vq
