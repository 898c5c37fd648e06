// Writing and reading template files: the comment header, one key line per setting, the
// extension differences and the URL filters.
#include "core/project/project_template.h"

#include "core/address/text_util.h"
#include "core/project/agent_id.h"
#include "core/project/program_options.h"
#include "core/project/project_settings.h"
#include "core/project/text_format.h"
#include "core/project/url_filter_form.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <sstream>
#include <system_error>
#include <variant>

namespace {

using S = CVQPrjSettings;

// Decides how a key's value is written and read. String, Char, Int, Flag, Unsigned and Real use
// the member pointer in Field. TrUpdate and TrHtml also use an int member but convert the value.
// StartUrl, AgentId, FileExt and UrlFilter have no member pointer and get their own branches.
enum class Kind {
    String,
    Char,
    Int,
    Flag, // written as 0 or 1
    Unsigned,
    Real,
    StartUrl,
    TrUpdate,
    TrHtml,
    AgentId,
    FileExt,
    UrlFilter
};

// The range rules of stored values that a template shares with the project file.
enum class Check { None, Timeout, Retries, Flag01, Protocol };

using Field =
    std::variant<std::monostate, int S::*, unsigned S::*, double S::*, std::string S::*, char S::*>;

// One table row: name is matched case-insensitively, kind picks the write and read branch, field
// is the member pointer (monostate for the kinds without one), and check is the range rule applied
// only when reading.
struct Key {
    std::string_view name;
    Kind kind;
    Field field = {};
    Check check = Check::None;
};

// In the order a template carries them.
const Key kKeys[] = {
    {"VQ_START_URL", Kind::StartUrl},
    {"VQ_SINGLE_URL", Kind::Flag, &S::singleUrl},
    {"VQ_USER_ID", Kind::String, &S::userId},
    {"VQ_PASSWORD", Kind::String, &S::password},
    {"VQ_PROJECT_DIR", Kind::String, &S::projectDir},
    {"VQ_TITLE", Kind::String, &S::title},
    {"VQ_THREADS", Kind::Int, &S::threads},
    {"VQ_FILE_TYPES", Kind::Int, &S::fileTypes},
    {"VQ_OFFSITE", Kind::Flag, &S::offsite},
    {"VQ_LIM_DS", Kind::Flag, &S::limDs},
    {"VQ_MAX_DS", Kind::Real, &S::maxDs},
    {"VQ_LIM_FQ", Kind::Flag, &S::limFq},
    {"VQ_MAX_FQ", Kind::Unsigned, &S::maxFq},
    {"VQ_LIM_MAXFS", Kind::Flag, &S::limMaxFs},
    {"VQ_MAX_MAXFS", Kind::Real, &S::maxMaxFs},
    {"VQ_LIM_MINFS", Kind::Flag, &S::limMinFs},
    {"VQ_MAX_MINFS", Kind::Real, &S::maxMinFs},
    {"VQ_LIM_TIME", Kind::Flag, &S::limTime},
    {"VQ_MAX_TIME", Kind::Unsigned, &S::maxTime},
    {"VQ_TR_UPDATE", Kind::TrUpdate, &S::trUpdate},
    {"VQ_TR_HTML", Kind::TrHtml, &S::trHtml},
    {"VQ_TR_INIT", Kind::Flag, &S::trInit},
    {"VQ_TR_EXTBR", Kind::Flag, &S::trExtBr, Check::Flag01},
    {"VQ_TR_PR_EXTBR", Kind::Flag, &S::trPrExtBr},
    {"VQ_TR_LIMIT_F", Kind::Flag, &S::trLimitF, Check::Flag01},
    {"VQ_TR_MAX_F", Kind::Int, &S::trMaxF},
    {"VQ_TR_STRUCT", Kind::Flag, &S::trStruct},
    {"VQ_TR_ONLYD", Kind::Flag, &S::trOnlyD},
    {"VQ_DIRSTR", Kind::Int, &S::dirStr},
    {"VQ_UMETHOD", Kind::Int, &S::uMethod},
    {"VQ_UPDLINKS", Kind::Int, &S::updLinks},
    {"VQ_TIMEOUT", Kind::Int, &S::timeout, Check::Timeout},
    {"VQ_RETRIES", Kind::Int, &S::retries, Check::Retries},
    {"VQ_LIM_L", Kind::Flag, &S::limL},
    {"VQ_MAX_L", Kind::Int, &S::maxL},
    {"VQ_LIM_OL", Kind::Flag, &S::limOl},
    {"VQ_MAX_OL", Kind::Int, &S::maxOl},
    {"VQ_DOWN", Kind::Flag, &S::down, Check::Flag01},
    {"VQ_PROTOCOL", Kind::Int, &S::protocol, Check::Protocol},
    {"VQ_DETPREV", Kind::Flag, &S::detPrev, Check::Flag01},
    {"VQ_KEEPHTML", Kind::Flag, &S::keepHtml, Check::Flag01},
    {"VQ_AGENTID", Kind::AgentId},
    {"VQ_DEFFNAME", Kind::String, &S::defFName},
    {"VQ_REPORT", Kind::Flag, &S::report},
    {"VQ_RENAMEHTML", Kind::Flag, &S::renameHtml},
    {"VQ_PAGEBREAK", Kind::Flag, &S::pageBreak},
    {"VQ_FASTPARSE", Kind::Flag, &S::fastParse},
    {"VQ_HTMLLOGIN", Kind::Flag, &S::htmlLogin},
    {"VQ_HTMLFORMS", Kind::Flag, &S::htmlForms},
    {"VQ_KEEPLOGFILE", Kind::Flag, &S::keepLogFile},
    {"VQ_KEEPQUERY", Kind::Flag, &S::keepQuery},
    {"VQ_DOWNLDPAUSE", Kind::Int, &S::downldPause},
    {"VQ_IMAGEALWAYS", Kind::Flag, &S::imageAlways},
    {"VQ_DELOUTDATED", Kind::Flag, &S::delOutdated},
    {"VQ_REFERERURL", Kind::String, &S::refererUrl},
    {"VQ_CHECKCACHE", Kind::Flag, &S::checkCache},
    {"VQ_NONHTMLALWAYS", Kind::Flag, &S::nonHtmlAlways},
    {"VQ_CONVERTWHENDWNLD", Kind::Flag, &S::convertWhenDwnld},
    {"VQ_CUSTOMERRORPAGE", Kind::Flag, &S::customErrorPage},
    {"VQ_COPYPRTO", Kind::Int, &S::copyPrTo},
    {"VQ_COPYPRDIRNAME", Kind::String, &S::copyPrDirName},
    {"VQ_COPYPROJECT", Kind::Flag, &S::copyProject},
    {"VQ_COPYDOWNLOAD", Kind::Flag, &S::copyDownload},
    {"VQ_COPYPRZIPPASSWORD", Kind::String, &S::copyPrZipPassword},
    {"VQ_DELIMITER", Kind::Char, &S::delimiter},
    {"VQ_NODEEXPORTINFO", Kind::Int, &S::nodeExportInfo},
    {"VQ_AUTOSYNCHPR", Kind::Flag, &S::autoSynchPr},
    {"VQ_FILETYPEMASK", Kind::Int, &S::fileTypeMask},
    {"VQ_STORAGENAME", Kind::String, &S::storageName},
    {"VQ_READERDRIVE", Kind::Char, &S::readerDrive},
    {"VQ_SCALELEVEL", Kind::Int, &S::scaleLevel},
    {"VQ_SCALEIMAGES", Kind::Flag, &S::scaleImages},
    {"VQ_ROBOTS", Kind::Flag, &S::robots, Check::Flag01},
    {"VQ_HOSTCAP", Kind::Int, &S::hostCap},
    {"VQ_RETRYWAITMAX", Kind::Int, &S::retryWaitMax},
    {"VQ_FILE_EXT", Kind::FileExt},
    {"VQ_URL_FILTER", Kind::UrlFilter},
};
// Adding or removing a key without changing this count stops the build, which keeps the table from
// changing by accident.
static_assert(std::size(kKeys) == 77);

// Lines are written with CRLF; ReadText splits on LF and drops a trailing CR, so files with bare
// LF read the same.
constexpr std::string_view kLineEnd = "\r\n";
// TakeWord and SkipBlanks treat both spaces and tabs as blanks, so the value begins after this
// separator however many blanks it has.
constexpr std::string_view kSeparator = " \t\t";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view SkipBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    return text;
}

std::string_view DropTrailingBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// ---------------------------------------------------------------------------------------------
// Writing

// "%f" without the locale's decimal comma.
std::string Real(double value) {
    char buffer[512];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    // Fixed notation with six decimals, e.g. 104857600 gives "104857600.000000"; if to_chars
    // reports an error the text "0.000000" is written.
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : "0.000000";
}

// "%2d".
std::string Width2(int value) {
    std::string text = std::to_string(value);
    // Example: 4 gives " 4", 128 gives "128"; -1 already has two characters and stays "-1".
    return text.size() < 2 ? " " + text : text;
}

// A line break inside a value would end its line and start a line of the value's making.
std::string Quoted(std::string_view value) {
    std::string text = "\"";
    for (char c : value)
        text += c == '\r' || c == '\n' ? ' ' : c;
    return text + "\"";
}

void Line(std::string& out, std::string_view key, std::string_view value) {
    // Example: key VQ_THREADS and value 5 give "VQ_THREADS \t\t5\r\n".
    out.append(key).append(kSeparator).append(value).append(kLineEnd);
}

// Identical to what a base table gives: enabled, no limits.
bool IsBaseEntry(const CVQFileExt& entry, int groupBit) {
    // A disabled entry or any size limit makes it a difference; otherwise it matches only if its
    // extension appears in the group's base table.
    if (entry.enabled != 1 || entry.limitMax != 0 || entry.maxSize != 0 || entry.limitMin != 0 ||
        entry.minSize != 0)
        return false;
    for (std::string_view base : vq::BaseExtensions(groupBit))
        if (entry.ext == base)
            return true;
    return false;
}

void WriteExtensions(std::string& out, std::string_view key, const CVQPrjSettings& settings) {
    // Each group gets two sorts of line: entries that differ from the base table, with state 1 or
    // 0, then base extensions missing from the list, with state 2, which ReadFileExt turns into
    // removals.
    for (int groupBit : vq::kFileGroupOrder) {
        // Dereferenced without a check, so each bit of kFileGroupOrder must be one that ExtList
        // maps to a list.
        const CVQCustomArray& list = *settings.ExtList(groupBit);
        const std::string prefix = Width2(groupBit) + " ";
        for (const CVQFileExt& entry : list) {
            if (IsBaseEntry(entry, groupBit))
                continue;
            // Example: a group-4 entry, enabled, with only a 2048-byte maximum gives ` 4 1 "ext"
            // 0.000000 2048.000000`. A size is written only when its limit flag is set, and 0
            // reads back as no limit.
            Line(out, key,
                 prefix + (entry.enabled ? "1 " : "0 ") + Quoted(entry.ext) + " " +
                     Real(entry.limitMin ? entry.minSize : 0) + " " +
                     Real(entry.limitMax ? entry.maxSize : 0));
        }
        for (std::string_view base : vq::BaseExtensions(groupBit))
            if (!vq::FindExt(list, base))
                Line(out, key, prefix + "2 " + Quoted(base));
    }
}

void WriteUrlFilters(std::string& out, std::string_view key, const CVQUrlArray& filters) {
    // The include flag, the protocol in Width2 form, then the server, directory and file patterns,
    // each quoted and separated by " \t". ReadUrlFilter takes them in the same order.
    for (const CVQUrl& filter : filters)
        Line(out, key,
             std::string(filter.include ? "1 " : "0 ") + Width2(filter.protocol) + " " +
                 Quoted(filter.server) + " \t" + Quoted(filter.directory) + " \t" +
                 Quoted(filter.file));
}

void WriteKey(std::string& out, const Key& key, const CVQPrjSettings& s) {
    switch (key.kind) {
    case Kind::String:
        Line(out, key.name, Quoted(s.*std::get<std::string S::*>(key.field)));
        break;
    case Kind::Char: {
        // No drive letter is an empty value, not a zero byte in a text file.
        const char c = s.*std::get<char S::*>(key.field);
        // '\0' is written as "", and ReadKey's Char branch turns "" back into '\0'.
        Line(out, key.name, Quoted(c ? std::string_view(&c, 1) : std::string_view()));
        break;
    }
    case Kind::Int:
    case Kind::TrUpdate:
        // TrUpdate is written as stored, so 3 stays 3 in the file and reads back as 2 through
        // TreeUpdateFromStored.
        Line(out, key.name, std::to_string(s.*std::get<int S::*>(key.field)));
        break;
    case Kind::Flag:
        // Any nonzero value is written as 1.
        Line(out, key.name, s.*std::get<int S::*>(key.field) ? "1" : "0");
        break;
    case Kind::Unsigned:
        Line(out, key.name, std::to_string(s.*std::get<unsigned S::*>(key.field)));
        break;
    case Kind::Real:
        Line(out, key.name, Real(s.*std::get<double S::*>(key.field)));
        break;
    case Kind::TrHtml:
        // Only a mask equal to kGroupHtml writes 1. Any other mask writes 0, and reading turns 0
        // into kGroupAll, so a partial mask comes back as all groups.
        Line(out, key.name, s.trHtml == vq::kGroupHtml ? "1" : "0");
        break;
    case Kind::StartUrl:
        // Goes through DownloadUrls, so with singleUrl on only the first address is saved; a new
        // record's one empty entry writes a single "" line.
        for (const std::string& url : s.DownloadUrls())
            Line(out, key.name, Quoted(url));
        break;
    case Kind::AgentId:
        // The three agent fields are joined into one quoted text; ReadKey's AgentId branch splits
        // it back with AgentIdFromText.
        Line(out, key.name, Quoted(vq::AgentIdText({s.agentType, s.agentVersion, s.agentText})));
        break;
    case Kind::FileExt:
        WriteExtensions(out, key.name, s);
        break;
    case Kind::UrlFilter:
        WriteUrlFilters(out, key.name, s.urlFilter);
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Reading

// A decimal integer after optional blanks; the text after it stays in text.
std::optional<long long> TakeInteger(std::string_view& text) {
    std::string_view rest = SkipBlanks(text);
    // from_chars accepts no leading '+', so one is skipped here; "+5" reads as 5.
    if (!rest.empty() && rest.front() == '+')
        rest.remove_prefix(1);
    long long value = 0;
    const auto result = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    // On failure text is left as it was, so the caller can still look at the same characters.
    if (result.ec != std::errc())
        return std::nullopt;
    // Example: "  12 rest" gives 12 and leaves " rest" in text.
    text = rest.substr(static_cast<std::size_t>(result.ptr - rest.data()));
    return value;
}

std::string_view TakeWord(std::string_view& text) {
    text = SkipBlanks(text);
    std::size_t end = 0;
    while (end < text.size() && !IsBlank(text[end]))
        ++end;
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(end);
    return word;
}

// A word read as a decimal number; a word that is no (finite) number gives 0.
double RealOfWord(std::string_view word) {
    if (!word.empty() && word.front() == '+')
        word.remove_prefix(1);
    // Only words starting with a digit, '-' or '.' are parsed, so text such as "inf" or "nan"
    // gives 0 before from_chars sees it.
    if (word.empty() || !(std::isdigit(static_cast<unsigned char>(word.front())) ||
                          word.front() == '-' || word.front() == '.'))
        return 0;
    double value = 0;
    const auto result =
        std::from_chars(word.data(), word.data() + word.size(), value, std::chars_format::general);
    // Example: "2048.000000" gives 2048, "abc" gives 0, and an overflowing value fails from_chars
    // and gives 0.
    return result.ec == std::errc() && std::isfinite(value) ? value : 0;
}

// One quoted pattern of a line that holds several: from the first double quote to the next
// one that is not doubled; the text after it stays in text.
std::optional<std::string> TakeQuoted(std::string_view& text) {
    const std::size_t open = text.find('"');
    // Without any quote text is untouched and the caller's field or line fails.
    if (open == std::string_view::npos)
        return std::nullopt;
    std::string value;
    std::size_t i = open + 1;
    while (i < text.size()) {
        if (text[i] == '"') {
            // A doubled quote is kept doubled in the result, both characters, and the scan
            // continues past it.
            if (i + 1 < text.size() && text[i + 1] == '"') {
                value += "\"\"";
                i += 2;
                continue;
            }
            break;
        }
        value += text[i++];
    }
    // text resumes just after the closing quote; with no closing quote the whole rest is consumed.
    text.remove_prefix(i < text.size() ? i + 1 : text.size());
    return std::string(DropTrailingBlanks(value));
}

bool ReadFileExt(std::string_view value, CVQPrjSettings& s) {
    const std::optional<long long> group = TakeInteger(value);
    const std::optional<long long> state = TakeInteger(value);
    const std::optional<std::string> text = TakeQuoted(value);
    // The group must lie within 0..kGroupAll; ExtList then rejects any value in that range that is
    // not a single group bit.
    if (!group || !state || !text || *group < 0 || *group > vq::kGroupAll)
        return false;
    CVQCustomArray* list = s.ExtList(static_cast<int>(*group));
    const std::optional<CVQFileExt> made = vq::MakeFileExt(*text);
    // State 0 is disabled, 1 enabled, 2 removed; anything else fails the line without touching the
    // list.
    if (!list || !made || *state < 0 || *state > 2)
        return false;
    // The lookup uses the extension MakeFileExt produced, so a repeated line updates one entry
    // instead of adding a second.
    CVQFileExt* entry = vq::FindExt(*list, made->ext);
    if (*state == 2) {
        // Removing an extension the list lacks still counts as success.
        if (entry)
            list->erase(list->begin() + (entry - list->data()));
        return true;
    }
    if (!entry)
        entry = &list->emplace_back(*made);
    entry->enabled = static_cast<std::uint8_t>(*state);
    const double minSize = RealOfWord(TakeWord(value));
    const double maxSize = RealOfWord(TakeWord(value));
    // 0 means no limit: the flag is cleared and the earlier size is left in the entry, so it
    // returns if the limit is switched on again.
    entry->limitMin = minSize != 0;
    if (minSize != 0)
        entry->minSize = minSize;
    entry->limitMax = maxSize != 0;
    if (maxSize != 0)
        entry->maxSize = maxSize;
    return true;
}

bool ReadUrlFilter(std::string_view value, CVQPrjSettings& s) {
    const std::optional<long long> include = TakeInteger(value);
    const std::optional<long long> protocol = TakeInteger(value);
    // The protocol must fit an int; the include value may be any integer, and any nonzero value
    // means include.
    if (!include || !protocol || *protocol < INT_MIN || *protocol > INT_MAX)
        return false;
    std::optional<std::string> server = TakeQuoted(value);
    // The server, directory and file patterns are taken in order; if any one is missing the line
    // fails and nothing is added.
    std::optional<std::string> directory = server ? TakeQuoted(value) : std::nullopt;
    std::optional<std::string> file = directory ? TakeQuoted(value) : std::nullopt;
    if (!file)
        return false;
    CVQUrl filter{.include = *include != 0,
                  .protocol = static_cast<int>(*protocol),
                  .server = std::move(*server),
                  .directory = std::move(*directory),
                  .file = std::move(*file)};
    // A pattern as a user wrote it ("/shop/*") is kept in the form the matcher reads ("shop").
    vq::NormalizeUrlFilter(filter);
    // Filters are compared after normalizing, so two spellings of one pattern add a single filter;
    // a duplicate still returns true.
    for (const CVQUrl& existing : s.urlFilter)
        if (existing == filter)
            return true;
    s.urlFilter.push_back(std::move(filter));
    return true;
}

// An integer setting changes only when a number was read; the range rules keep the value
// in place where the stored one is out of range.
void ReadInteger(const Key& key, std::string_view value, CVQPrjSettings& s) {
    const std::optional<long long> number = TakeInteger(value);
    if (!number)
        return;
    if (key.kind == Kind::Unsigned) {
        // A value written with "%d" by older writers comes back negative.
        if (*number >= INT_MIN && *number <= UINT32_MAX)
            s.*std::get<unsigned S::*>(key.field) =
                static_cast<std::uint32_t>(static_cast<std::int64_t>(*number));
        return;
    }
    // A number that does not fit an int leaves the field unchanged.
    if (*number < INT_MIN || *number > INT_MAX)
        return;
    // Flag keys without Flag01 fall through to the plain assignment below and accept any int; only
    // the writer narrows them to 0 or 1.
    int& field = s.*std::get<int S::*>(key.field);
    const int v = static_cast<int>(*number);
    switch (key.check) {
    case Check::Timeout:
        if (vq::IsValidTimeout(v))
            field = v;
        return;
    case Check::Retries:
        if (vq::IsValidRetries(v))
            field = v;
        return;
    case Check::Flag01:
        if (vq::IsValidFlag(v))
            field = v;
        return;
    case Check::Protocol:
        // Protocol never keeps the earlier value: anything out of range becomes 15.
        field = vq::ProtocolFromStored(v);
        return;
    case Check::None:
        break;
    }
    if (key.kind == Kind::TrUpdate)
        field = vq::TreeUpdateFromStored(v);
    else if (key.kind == Kind::TrHtml)
        field = v != 0 ? vq::kGroupHtml : vq::kGroupAll;
    else
        field = v;
}

bool ReadKey(const Key& key, std::string_view value, CVQPrjSettings& s) {
    switch (key.kind) {
    case Kind::Int:
    case Kind::Flag:
    case Kind::Unsigned:
    case Kind::TrUpdate:
    case Kind::TrHtml:
        ReadInteger(key, value, s);
        return true;
    case Kind::Real:
        // Unlike the integer kinds, a missing or non-numeric word sets the field to 0 instead of
        // keeping it.
        s.*std::get<double S::*>(key.field) = RealOfWord(TakeWord(value));
        return true;
    case Kind::FileExt:
        return ReadFileExt(value, s);
    case Kind::UrlFilter:
        return ReadUrlFilter(value, s);
    default:
        break;
    }
    // The remaining kinds need a quoted value; a line without a quote fails.
    const std::optional<std::string> text = CVQTempl::QuotedValue(value);
    if (!text)
        return false;
    switch (key.kind) {
    case Kind::String:
        s.*std::get<std::string S::*>(key.field) = *text;
        break;
    case Kind::Char:
        s.*std::get<char S::*>(key.field) = text->empty() ? '\0' : text->front();
        break;
    case Kind::StartUrl:
        // Addresses past the hundredth are dropped without failing the line. ReadText emptied the
        // list first, so the file's addresses replace the record's.
        if (s.startUrl.size() < CVQPrjSettings::kMaxStartUrls)
            s.startUrl.push_back(*text);
        break;
    case Kind::AgentId: {
        // The current values are passed in, and whatever AgentIdFromText leaves in agent is stored
        // back into all three fields.
        CVQAgentId agent{s.agentType, s.agentVersion, s.agentText};
        vq::AgentIdFromText(*text, agent);
        s.agentType = agent.type;
        s.agentVersion = agent.version;
        s.agentText = std::move(agent.text);
        break;
    }
    default:
        break;
    }
    return true;
}

const Key* FindKey(std::string_view word) {
    // A linear scan in table order; the first case-insensitive match wins, so "vq_threads" finds
    // VQ_THREADS.
    for (const Key& key : kKeys)
        if (vq::EqualsIgnoreCase(word, key.name))
            return &key;
    return nullptr;
}

// Whether a template's text holds extension entries: its lists are then changes against the
// base tables, as WriteExtensions writes them.
bool HoldsExtensionEntries(std::string_view text) {
    while (!text.empty()) {
        const std::size_t lineEnd = text.find('\n');
        std::string_view line = text.substr(0, lineEnd);
        text.remove_prefix(lineEnd == std::string_view::npos ? text.size() : lineEnd + 1);
        // Only a line's first word is compared, so "// VQ_FILE_EXT" does not count, because its
        // first word is "//".
        const Key* key = FindKey(TakeWord(line));
        if (key && key->kind == Kind::FileExt)
            return true;
    }
    return false;
}

std::string DirectoryOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    // The slash is kept. Example: "a/b/t.vqt" gives "a/b/", and a path with no slash gives "".
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

bool WriteWhole(const std::string& path, const std::string& text) {
    // Binary mode keeps the CRLF line ends as written, and trunc drops any older content of the
    // temporary file.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    file.close();
    // close flushes the stream, so a failed final write also shows in fail().
    return !file.fail();
}

} // namespace

std::string CVQTempl::WriteText(const CVQPrjSettings& settings) {
    // The header is a line of slashes, a title line, a "//" line and an empty line. ReadText skips
    // lines whose first word starts with "//" and ignores empty words, so the header never becomes
    // a setting.
    std::string out(77, '/');
    out.append(kLineEnd).append("// Velloquin Template").append(kLineEnd);
    out.append("//").append(kLineEnd).append(kLineEnd);
    for (const Key& key : kKeys)
        WriteKey(out, key, settings);
    return out;
}

bool CVQTempl::Write(const std::string& path, const CVQPrjSettings& settings) {
    try {
        const std::string text = WriteText(settings);
        // Through a temporary file, so that a failed write keeps the previous template.
        const std::string temporary = path + ".tmp";
        // On a failed write the temporary file is removed and the file at path is not touched.
        if (!WriteWhole(temporary, text)) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
        std::error_code error;
        // rename puts the new text in place of path in one step.
        std::filesystem::rename(temporary, path, error);
        if (error)
            std::filesystem::remove(temporary, error);
        return !error;
    } catch (const std::exception&) {
        return false;
    }
}

std::optional<std::string> CVQTempl::QuotedValue(std::string_view text) {
    const std::size_t open = text.find('"');
    if (open == std::string_view::npos)
        return std::nullopt;
    // Up to the last quote: a value with a lone quote inside survives its round trip.
    const std::size_t close = text.rfind('"');
    // Example: `"a"b"` gives `a"b`; with a single quote the value runs to the end of text.
    const std::size_t end = close > open ? close : text.size();
    return std::string(DropTrailingBlanks(text.substr(open + 1, end - open - 1)));
}

bool CVQTempl::IsKey(std::string_view word) {
    return FindKey(word) != nullptr;
}

std::vector<std::string_view> CVQTempl::KeyNames() {
    std::vector<std::string_view> names;
    for (const Key& key : kKeys)
        names.push_back(key.name);
    return names;
}

bool CVQTempl::ReadText(std::string_view text, CVQPrjSettings& settings) {
    // The file's addresses replace the record's; if it holds none, the one empty entry of a new
    // record is put back at the end.
    settings.startUrl.clear();
    // An editor may have put a UTF-8 byte order mark before the first line.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    bool knownKey = false;
    bool ok = true;
    while (!text.empty()) {
        const std::size_t lineEnd = text.find('\n');
        std::string_view line = text.substr(0, lineEnd);
        text.remove_prefix(lineEnd == std::string_view::npos ? text.size() : lineEnd + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // A whole line is one entry: a value longer than a reading piece continues in it and
        // its tail is never taken for a key of its own.
        const std::string_view word = TakeWord(line);
        // Comment lines are skipped, and unknown words, including empty ones from blank lines, are
        // ignored rather than failing the read.
        if (word.starts_with("//"))
            continue;
        const Key* key = FindKey(word);
        if (!key)
            continue;
        knownKey = true;
        // ReadKey is called before the && so every line is still read after an earlier failure.
        ok = ReadKey(*key, line, settings) && ok;
    }
    if (settings.startUrl.empty())
        settings.startUrl.emplace_back();
    // True only when at least one known key appeared and every key line was read; text with no key
    // gives false even though startUrl was reset.
    return knownKey && ok;
}

bool CVQTempl::Read(const std::string& path, CVQPrjSettings& settings) {
    try {
        std::ifstream file(path, std::ios::binary);
        if (!file)
            return false;
        // The whole file is read into memory before parsing; bad() catches a read error, while
        // reaching the end of the file is normal.
        const std::string text((std::istreambuf_iterator<char>(file)),
                               std::istreambuf_iterator<char>());
        if (file.bad())
            return false;
        // A stored template keeps its own lists: extensions that later versions add to the
        // defaults of new projects do not enter them.
        if (HoldsExtensionEntries(text))
            for (int groupBit : vq::kFileGroupOrder)
                *settings.ExtList(groupBit) = vq::DefaultExtList(groupBit, false);
        return ReadText(text, settings);
    } catch (const std::exception&) {
        return false;
    }
}

std::string CVQTempl::DefaultTemplateDirectory(const CVQProgramOptions& options) {
    // The last-used directory comes first, then the folder of templFile, then that of the first
    // listed template, then the current directory; "" if even that fails.
    if (!options.lastDir.empty())
        return vq::DirectoryWithSlash(options.lastDir);
    for (const std::string& templ :
         {options.templFile,
          options.templateFileList.empty() ? std::string() : options.templateFileList.front()}) {
        std::string dir = DirectoryOf(templ);
        if (!dir.empty())
            return dir;
    }
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    return error ? std::string() : vq::DirectoryWithSlash(current.string());
}

bool CVQTempl::SetAsDefault(const CVQPrjSettings& settings, CVQProgramOptions& options,
                            std::string* writtenPath) {
    // The options change only after the write succeeded, so a failed save leaves the default
    // template setting as it was.
    const std::string path = DefaultTemplateDirectory(options) + std::string(kDefaultName);
    if (!Write(path, settings))
        return false;
    options.useTemplFile = true;
    options.templFile = path;
    if (writtenPath)
        *writtenPath = path;
    return true;
}

std::string CVQTempl::ProjectPathFor(std::string_view templatePath) {
    // Gives the project file path that sits beside a template: the same path with the extension
    // vqp.
    return vq::ReplaceExtension(templatePath, "vqp");
}

bool CVQTempl::IsTemplatePath(std::string_view path) {
    // More than four characters are required, so ".vqt" alone is no template path; the comparison
    // ignores case, so "A.VQT" counts.
    return path.size() > 4 && vq::EqualsIgnoreCase(path.substr(path.size() - 4), ".vqt");
}
