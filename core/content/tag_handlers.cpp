// The per-row handlers of the tag table.
#include "core/content/tag_handlers.h"

#include "core/address/text_util.h"
#include "core/content/attribute_reader.h"
#include "core/content/event_attributes.h"
#include "core/content/source_set.h"
#include "core/content/tag_table.h"

#include <algorithm>

namespace {

constexpr std::size_t npos = std::string_view::npos;

// An empty span adds nothing, so a missing or empty attribute is simply skipped.
void AddSpan(std::string_view text, const CVQSpan& span, CVQLinkList& out) {
    if (!span.Empty())
        CVQStringScanner::Add(text, span.pos, span.length, 0, out);
}

// A value made only of "./" and "../" pieces in a "data-" attribute is the directory prefix a
// script puts before its own file names (a documentation set's root), not a page to fetch: as
// a link it would be rewritten to the directory's default page and break the script.
bool IsScriptDirectoryPrefix(std::string_view text, const CVQFoundLink& link) {
    // A composed link (one with a code base put in front) is never dropped. Only text that starts
    // with '.' and holds nothing but '.' and '/' counts: "../../" matches, "../a.html" does not.
    if (link.IsComposed() || link.text.empty() || link.text.front() != '.' ||
        link.text.find_first_not_of("./") != std::string::npos)
        return false;
    // The attribute name before the value must begin with "data-", ignoring case.
    return vq::StartsWithIgnoreCase(CVQAttributeReader::NameBefore(text, link.offset), "data-");
}

// The tag that opens at at, up to its ">" (or the end of text).
std::string_view TagAt(std::string_view text, std::size_t at) {
    // The result stops before the '>': for text "<a><b>" and at 3 it is "<b".
    const std::size_t close = text.find('>', at);
    return text.substr(at, close == npos ? npos : close - at);
}

} // namespace

CVQTagHandlers::CVQTagHandlers(const CVQLinkTest& test, const CVQScanOptions& options)
    : m_test(test), m_scanner(test), m_forms(m_scanner, test, options) {}

// Too short a text gives an empty title; otherwise the title runs from after the opening to
// "</TITLE", ignoring case, or to the end of text when that is missing.
std::string_view CVQTagHandlers::TitleText(std::string_view text) {
    const std::string_view opening = CVQTagTable::Row(kRowTitle).opening;
    if (text.size() < opening.size())
        return {};
    text.remove_prefix(opening.size());
    const std::size_t close = vq::FindIgnoreCase(text, "</TITLE");
    return text.substr(0, close);
}

void CVQTagHandlers::Value(std::string_view text, std::string_view name, CVQLinkList& out) const {
    AddSpan(text, CVQAttributeReader::Attribute(text, name), out);
}

void CVQTagHandlers::SourceSet(std::string_view text, std::string_view name,
                               CVQLinkList& out) const {
    const CVQSpan list = CVQAttributeReader::Attribute(text, name);
    if (list.Empty())
        return;
    for (const CVQSpan& entry : CVQSourceSet::Entries(list.In(text))) {
        // Entry positions are relative to the list's value, so the value's own position is added
        // to place them in text.
        CVQStringScanner::Add(text, list.pos + entry.pos, entry.length, 0, out);
        out.back().listEntry = true;
    }
}

// What a script that loads pictures lazily puts in place when the picture comes into view.
void CVQTagHandlers::LazyValues(std::string_view text, CVQLinkList& out) const {
    Value(text, "DATA-SRC", out);
    SourceSet(text, "DATA-SRCSET", out);
}

void CVQTagHandlers::Events(std::string_view text, CVQLinkList& out) const {
    CVQEventAttributes::Read(text, m_scanner, out);
}

// The values after from that pass the link test, at most 1000 of them; with skipLong, values
// longer than 1039 bytes are passed over.
void CVQTagHandlers::FollowingLinks(std::string_view text, std::size_t from, bool skipLong,
                                    CVQLinkList& out) const {
    std::size_t pos = from;
    // The loop is bounded by kMaxValuesRead, and pos moves at least one byte each round, so a
    // value whose end does not advance cannot repeat forever.
    for (int read = 0; read < kMaxValuesRead; ++read) {
        std::size_t end = pos;
        const CVQSpan value = CVQAttributeReader::NextValue(text, pos, &end);
        if (!value.Found())
            return;
        if (!skipLong || value.length <= kMaxScannedValue) {
            if (const CVQSpan link = m_test.Test(value.In(text)); link.Found())
                CVQStringScanner::Add(text, value.pos + link.pos, link.length, 0, out);
        }
        pos = std::max(end, pos + 1);
    }
}

void CVQTagHandlers::Anchor(std::string_view text, CVQLinkList& out) const {
    std::size_t end = 0;
    // end receives the position after HREF, so the following values are read only from there on.
    const CVQSpan href = CVQAttributeReader::Attribute(text, "HREF", 0, &end);
    if (href.Found()) {
        AddSpan(text, href, out);
        FollowingLinks(text, end, false, out);
    }
    // An image inside the anchor's text (a tag the page left open).
    const std::size_t img = vq::FindIgnoreCase(text, "<IMG");
    if (img != npos) {
        const CVQSpan src = CVQAttributeReader::Attribute(text, "SRC", img, &end);
        if (src.Found()) {
            AddSpan(text, src, out);
            FollowingLinks(text, end, false, out);
        }
    }
    Events(text, out);
}

void CVQTagHandlers::ImageValues(int row, std::string_view text, CVQLinkList& out) const {
    Value(text, "LOWSRC", out);
    Value(text, "SRC", out);
    SourceSet(text, "SRCSET", out);
    LazyValues(text, out);
    if (row == kRowVideo)
        Value(text, "POSTER", out);
    Events(text, out);
}

void CVQTagHandlers::Source(std::string_view text, CVQLinkList& out) const {
    Value(text, "SRC", out);
    SourceSet(text, "SRCSET", out);
    LazyValues(text, out);
}

// The VALUE of every inner tag with the opening ("<PARAM", "<OPTION") that looks like a link.
void CVQTagHandlers::ValuesOfInnerTags(std::string_view text, std::string_view opening,
                                       bool withDotOnly, CVQLinkList& out) const {
    // Each search resumes one byte after the last match. Positions inside a tag are relative to
    // it, so at is added to place a link in text.
    for (std::size_t at = vq::FindIgnoreCase(text, opening); at != npos;
         at = vq::FindIgnoreCase(text, opening, at + 1)) {
        const std::string_view tag = TagAt(text, at);
        const CVQSpan value = CVQAttributeReader::Attribute(tag, "VALUE");
        // Empty values, and values longer than kMaxScannedValue, are passed over.
        if (value.Empty() || value.length > kMaxScannedValue)
            continue;
        // With withDotOnly, a value that has no '.' at all, such as a plain word, is never tested
        // as a link.
        if (withDotOnly && value.In(tag).find('.') == npos)
            continue;
        if (const CVQSpan link = m_test.Test(value.In(tag)); link.Found())
            CVQStringScanner::Add(text, at + value.pos + link.pos, link.length, 0, out);
    }
}

void CVQTagHandlers::JavaCode(std::string_view text, bool applet, CVQLinkList& out) const {
    // Marks where this tag's links begin, so that the code base is put only in front of links
    // found in this tag.
    const std::size_t first = out.size();
    if (applet) {
        const CVQSpan archive = CVQAttributeReader::Attribute(text, "ARCHIVE");
        // For an applet, ARCHIVE is taken in place of CODE when present; only one of the two is
        // added.
        AddSpan(text, archive.Empty() ? CVQAttributeReader::Attribute(text, "CODE") : archive, out);
    } else {
        // The object's own content (a figure, a document), then the code of a plug-in.
        Value(text, "DATA", out);
        Value(text, "CODE", out);
        ValuesOfInnerTags(text, "<PARAM", true, out);
    }
    // The code base goes in front of what was found so far in the tag.
    const CVQSpan base = CVQAttributeReader::Attribute(text, "CODEBASE");
    // A code base of "./" changes nothing and is left out. Otherwise a '/' is added when missing:
    // a code base "classes" and the code "Main.class" become "classes/Main.class".
    if (!base.Empty() && base.In(text) != "./") {
        std::string prefix(base.In(text));
        if (prefix.back() != '/' && prefix.back() != '\\')
            prefix += '/';
        for (std::size_t i = first; i < out.size(); ++i) {
            out[i].text.insert(0, prefix);
            // The prefixed text no longer stands in the page, so the link is marked composed and
            // its length cleared.
            out[i].offset = CVQFoundLink::kComposed;
            out[i].length = 0;
        }
    }
    // An applet's PARAM values are read after the prefix step and keep their own positions; an
    // object's were read before it and got the prefix.
    if (applet) {
        ValuesOfInnerTags(text, "<PARAM", true, out);
    } else if (const std::size_t embed = vq::FindIgnoreCase(text, "<EMBED"); embed != npos) {
        const std::size_t before = out.size();
        const std::string_view embedTag = TagAt(text, embed);
        Handle(kRowEmbed, embedTag, out);
        for (std::size_t i = before; i < out.size(); ++i)
            if (!out[i].IsComposed())
                out[i].offset += embed;
    }
    Events(text, out);
}

void CVQTagHandlers::Script(std::string_view text, CVQLinkList& out) const {
    // String literals in the whole script are read first; the source attribute is looked for in
    // the opening tag only.
    m_scanner.ScanStrings(text, out);
    // A bare source address is no string literal: read it as an attribute.
    const std::string_view opening = TagAt(text, 0);
    const CVQSpan src = CVQAttributeReader::Attribute(opening, "SRC");
    if (!src.Empty()) {
        // A value right after a quote or ';' is left to the string reading above; only a bare
        // value is added here, so it is not listed twice.
        const char before = opening[src.pos - 1];
        if (before != '"' && before != '\'' && before != ';')
            AddSpan(text, src, out);
    }
}

void CVQTagHandlers::Style(std::string_view text, CVQLinkList& out) const {
    m_scanner.ScanStrings(text, out);
    m_scanner.ScanUrlValues(text, out);
}

void CVQTagHandlers::UrlValue(std::string_view text, CVQLinkList& out) const {
    // The index of the opening's last byte, from which UrlValue reads the value.
    const std::size_t open = CVQTagTable::Row(kRowUrl).opening.size() - 1;
    std::size_t end = 0;
    AddSpan(text, m_scanner.UrlValue(text, open, &end), out);
}

void CVQTagHandlers::ImageSet(std::string_view text, CVQLinkList& out) const {
    m_scanner.ScanStrings(text, out);
    m_scanner.ScanUrlValues(text, out);
}

void CVQTagHandlers::Handle(int row, std::string_view text, CVQLinkList& out) const {
    // Only links added by this call are filtered, so links already in out before it stay
    // untouched.
    const std::size_t first = out.size();
    HandleRow(row, text, out);
    out.erase(std::remove_if(
                  out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                  [text](const CVQFoundLink& link) { return IsScriptDirectoryPrefix(text, link); }),
              out.end());
}

// Each row selects the attributes its tag can carry; a row not listed adds nothing.
void CVQTagHandlers::HandleRow(int row, std::string_view text, CVQLinkList& out) const {
    switch (row) {
    case kRowFrame:
    case kRowIFrame:
        Value(text, "SRC", out);
        Value(text, "DATA-SRC", out);
        break;
    case kRowBody:
    case kRowTable:
        Value(text, "BACKGROUND", out);
        Events(text, out);
        break;
    case kRowAnchor:
        Anchor(text, out);
        break;
    case kRowImg:
    case kRowAudio:
    case kRowVideo:
        ImageValues(row, text, out);
        break;
    case kRowSource:
        Source(text, out);
        break;
    case kRowTrack:
        Value(text, "SRC", out);
        break;
    case kRowSvgImage:
    case kRowSvgUse:
        Value(text, "HREF", out); // also "xlink:href"
        break;
    case kRowImageSet:
        ImageSet(text, out);
        break;
    case kRowApplet:
        JavaCode(text, true, out);
        break;
    case kRowObject:
        JavaCode(text, false, out);
        break;
    case kRowBgSound:
        Value(text, "SRC", out);
        Events(text, out);
        break;
    case kRowArea:
    case kRowBase:
        Value(text, "HREF", out);
        Events(text, out);
        break;
    case kRowLink:
        Value(text, "HREF", out);
        SourceSet(text, "IMAGESRCSET", out); // a picture preloaded in several sizes
        Events(text, out);
        break;
    case kRowEmbed:
        Value(text, "SRC", out);
        Value(text, "CODE", out);
        Events(text, out);
        break;
    case kRowScript:
        Script(text, out);
        break;
    case kRowMeta:
        Value(text, "URL", out);
        break;
    case kRowForm:
        m_forms.Handle(text, out);
        break;
    case kRowInput:
        // An input's string literals are read too, besides its SRC.
        m_scanner.ScanStrings(text, out);
        Value(text, "SRC", out);
        Events(text, out);
        break;
    case kRowSelect:
        ValuesOfInnerTags(text, "<OPTION", false, out);
        Events(text, out);
        break;
    case kRowTh:
    case kRowTd:
        Value(text, "BACKGROUND", out);
        // Table cells also give every link-like value from the start of the tag, skipping values
        // that are too long.
        FollowingLinks(text, 0, true, out);
        Events(text, out);
        break;
    case kRowStyle:
        Style(text, out);
        break;
    case kRowUrl:
        UrlValue(text, out);
        break;
    case kRowDiv:
        Events(text, out);
        break;
    default: // the title and comments hold no links
        break;
    }
}
