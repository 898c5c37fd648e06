// The whole-value test and the replacement of a link in its tag text.
#include "core/content/link_replace.h"

#include "core/address/text_util.h"

#include <algorithm>

namespace {

// Replaces a link's text inside a tag's text only at occurrences whose neighbouring characters
// show a whole value. Replace tries the exact text first and, only when it is absent and the tag
// has line feeds, retries on a copy without them, which it keeps only if something was replaced.
// ReplaceIn walks the occurrences left to right and asks StandsAsValue about each one unless
// delimited is off.
constexpr std::size_t npos = std::string_view::npos;

char CharAt(std::string_view text, std::size_t pos) {
    return pos < text.size() ? text[pos] : '\0';
}

bool EndsValue(char c) {
    return c == '\0' || c == '\n' || c == '\r' || c == ' ' || c == '"' || c == '\'' || c == '>';
}

// Replaces the occurrences of oldText in text that pass the test; true when any did.
bool ReplaceIn(std::string& text, std::string_view oldText, std::string_view newText,
               bool delimited) {
    bool replaced = false;
    for (std::size_t pos = text.find(oldText); pos != npos;) {
        if (!delimited || CVQLinkReplace::StandsAsValue(text, pos, oldText.size())) {
            text.replace(pos, oldText.size(), newText);
            replaced = true;
            // The search resumes after the inserted text, so a newText that contains oldText is
            // not matched again and the loop cannot run forever.
            pos = text.find(oldText, pos + newText.size());
        } else {
            pos = text.find(oldText, pos + 1);
        }
    }
    return replaced;
}

} // namespace

bool CVQLinkReplace::StandsAsValue(std::string_view text, std::size_t pos, std::size_t length) {
    const char before = pos == 0 ? '\0' : text[pos - 1];
    const std::size_t end = pos + length;
    const char after = CharAt(text, end);
    switch (before) {
    case '"':
    case '\'':
        if (after == before)
            return true;
        // A string of a script written with escaped quotes: \"link\"
        return pos >= 2 && text[pos - 2] == '\\' && before == '"' && after == '\\' &&
               CharAt(text, end + 1) == '"';
    case '=':
    case '\0':
    case ' ':
    case '\t':
    case '\n':
    case '\r':
    case '>':
        // After "=" the value is unquoted, so any character EndsValue accepts closes it. For
        // example, in href=a.htm> the text "a.htm" has "=" before it and ">" after it.
        return EndsValue(after);
    case '(':
        return after == ')';
    default:
        return false;
    }
}

bool CVQLinkReplace::StandsAsListEntry(std::string_view text, std::size_t pos, std::size_t length) {
    const auto separates = [](char c) {
        return c == '\0' || c == '"' || c == '\'' || c == ' ' || c == '\t' || c == '\n' ||
               c == '\r' || c == ',';
    };
    const char before = pos == 0 ? '\0' : text[pos - 1];
    const char after = CharAt(text, pos + length);
    // A comma counts on either side, so in "a.png 1x,b.png 2x" the entry "b.png" (comma before,
    // blank after) is accepted. "=" may only come before an entry and ">" only after one.
    return (separates(before) || before == '=') && (separates(after) || after == '>');
}

bool CVQLinkReplace::Replace(std::string& tagText, std::string_view oldText,
                             std::string_view newText, bool delimited) {
    if (oldText.empty() || vq::EqualsIgnoreCase(oldText, newText))
        return false;
    if (tagText.find(oldText) != npos)
        return ReplaceIn(tagText, oldText, newText, delimited);
    if (tagText.find('\n') == npos)
        return false;
    // The retry works on a copy, so a failed retry leaves tagText with its line feeds.
    std::string joined = tagText;
    std::erase(joined, '\n');
    if (!ReplaceIn(joined, oldText, newText, delimited))
        return false;
    tagText = std::move(joined);
    return true;
}
