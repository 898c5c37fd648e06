// String literals and url() values of scripts and styles.
#include "core/content/string_scanner.h"

#include "core/address/text_util.h"
#include "core/content/attribute_reader.h"

namespace {

constexpr std::size_t npos = std::string_view::npos;
// Inside an HTML attribute, a double-quoted string may appear between "&quot;" pairs, so
// ScanDelimited can treat this entity as a second kind of opening and closing delimiter.
constexpr std::string_view kQuotEntity = "&quot;";

// A lone "/" or "\" followed by "+" is the start of a concatenation, not an address.
bool StartsConcatenation(std::string_view literal, std::string_view text, std::size_t after) {
    if (literal != "/" && literal != "\\")
        return false;
    // Blanks between the closing delimiter (after) and the "+" are skipped, so '"/" + base' is
    // still recognised as a concatenation.
    while (after < text.size() && CVQAttributeReader::IsBlank(text[after]))
        ++after;
    return after < text.size() && text[after] == '+';
}

} // namespace

// Callers that scan the whole text pass base 0; ScanSingleQuoted passes the base it was given.
void CVQStringScanner::Add(std::string_view text, std::size_t pos, std::size_t length,
                           std::size_t base, CVQLinkList& out) {
    out.push_back({std::string(text.substr(pos, length)), base + pos, length});
}

void CVQStringScanner::TakeLiteral(std::string_view text, std::size_t pos, std::size_t length,
                                   std::size_t after, CVQLinkList& out) const {
    const std::string_view literal = text.substr(pos, length);
    if (StartsConcatenation(literal, text, after))
        return;
    // When the whole literal passes the link test, only the span found inside it is added, and the
    // search for "=" below is skipped.
    if (const CVQSpan link = m_test.Test(literal); link.Found()) {
        Add(text, pos + link.pos, link.length, 0, out);
        return;
    }
    // "page.php?go=next.htm": the text after each "=" may be the address.
    for (std::size_t eq = literal.find('='); eq != npos; eq = literal.find('=', eq + 1)) {
        const std::size_t start = eq + 1;
        // The value ends at the next blank, ";", CR or LF, or at the literal's end when none
        // follows. For example, in "a=b.htm;c=d" the first value is "b.htm".
        const std::size_t stop =
            std::min(vq::FindFirstOf(literal, " ;\r\n", start), literal.size());
        const std::string_view value = literal.substr(start, stop - start);
        if (value == "/" || vq::FindFirstOf(value, "\"'") != npos)
            continue;
        if (const CVQSpan link = m_test.Test(value); link.Found())
            Add(text, pos + start + link.pos, link.length, 0, out);
    }
}

void CVQStringScanner::ScanDelimited(std::string_view text, std::string_view delimiter,
                                     bool orQuotEntity, CVQLinkList& out) const {
    std::size_t pos = 0;
    std::size_t nextPlain = text.find(delimiter);
    std::size_t nextEntity = orQuotEntity ? text.find(kQuotEntity) : npos;
    // Both kinds of opening are tracked at once and the earlier one is taken. When orQuotEntity is
    // false, nextEntity stays npos and the plain delimiter always wins.
    while (nextPlain != npos || nextEntity != npos) {
        const bool entity = nextEntity < nextPlain;
        const std::string_view open = entity ? kQuotEntity : delimiter;
        const std::size_t start = (entity ? nextEntity : nextPlain) + open.size();
        const std::size_t close = text.find(open, start);
        if (close == npos)
            return;
        std::size_t length = close - start;
        // A backslash just before the closing delimiter is left out. Take text \"x.htm\": the
        // plain-quote pass opens at index 1 and closes at index 8, and dropping the backslash at 7
        // gives "x.htm", the same literal the escaped-quote pass finds.
        if (length > 0 && text[close - 1] == '\\')
            --length;
        TakeLiteral(text, start, length, close + open.size(), out);
        pos = close + open.size();
        // A pending position that lies inside the literal just taken is searched again from its
        // end, so a quote inside the literal never opens a new one; a position already past it is
        // kept.
        if (nextPlain != npos && nextPlain < pos)
            nextPlain = text.find(delimiter, pos);
        if (nextEntity != npos && nextEntity < pos)
            nextEntity = text.find(kQuotEntity, pos);
    }
}

void CVQStringScanner::ScanStrings(std::string_view text, CVQLinkList& out) const {
    // The three passes run independently over the same text, so one literal can be added more than
    // once; the escaped-quote example above is found by both the first and the third pass.
    ScanDelimited(text, "\"", true, out);
    ScanDelimited(text, "'", false, out);
    ScanDelimited(text, "\\\"", false, out);
}

CVQSpan CVQStringScanner::UrlValue(std::string_view text, std::size_t open,
                                   std::size_t* end) const {
    // *end is set to one past ")" so the caller's next search starts after the whole value, or at
    // the text's end when no ")" follows.
    const std::size_t close = text.find(')', open + 1);
    if (close == npos) {
        *end = text.size();
        return {};
    }
    *end = close + 1;
    std::size_t from = open + 1;
    std::size_t to = close;
    if (to > from && text[to - 1] == '\\')
        --to;
    while (from < to && CVQAttributeReader::IsBlank(text[from]))
        ++from;
    while (to > from && CVQAttributeReader::IsBlank(text[to - 1]))
        --to;
    // One leading quote is removed, and the matching trailing quote only if it is there. For url(
    // 'a.png' ) with "(" at 3, from goes 4, 5, 6 and to goes 13, 12, 11, giving "a.png".
    if (to > from && (text[from] == '"' || text[from] == '\'')) {
        const char quote = text[from++];
        if (to > from && text[to - 1] == quote)
            --to;
    }
    const CVQSpan link = m_test.Test(text.substr(from, to - from));
    if (!link.Found())
        return {};
    // The span found inside the value is shifted by from, so the result is in text's coordinates.
    return {from + link.pos, link.length};
}

void CVQStringScanner::ScanUrlValues(std::string_view text, CVQLinkList& out) const {
    std::size_t pos = 0;
    for (std::size_t at = vq::FindIgnoreCase(text, "url", pos); at != npos;
         at = vq::FindIgnoreCase(text, "url", pos)) {
        std::size_t open = at + 3;
        while (open < text.size() && CVQAttributeReader::IsBlank(text[open]))
            ++open;
        if (open >= text.size() || text[open] != '(') {
            pos = at + 3;
            continue;
        }
        // UrlValue moves pos past the ")" whether or not the value is a link, so a rejected value
        // is not scanned again.
        const CVQSpan value = UrlValue(text, open, &pos);
        if (value.Found())
            Add(text, value.pos, value.length, 0, out);
    }
}

void CVQStringScanner::ScanSingleQuoted(std::string_view text, std::size_t base,
                                        CVQLinkList& out) const {
    // Quotes pair off from left to right: the next opening quote is looked for only after the
    // closing one. No "&quot;", concatenation or "=" handling applies here.
    for (std::size_t open = text.find('\''); open != npos;) {
        const std::size_t close = text.find('\'', open + 1);
        if (close == npos)
            return;
        std::size_t length = close - open - 1;
        if (length > 0 && text[close - 1] == '\\')
            --length;
        if (const CVQSpan link = m_test.Test(text.substr(open + 1, length)); link.Found())
            Add(text, open + 1 + link.pos, link.length, base, out);
        open = text.find('\'', close + 1);
    }
}
