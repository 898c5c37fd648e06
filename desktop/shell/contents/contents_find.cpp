// Finding nodes in the contents tree.
#include "desktop/shell/contents/contents_find.h"

#include "core/project/tree_queries.h"

namespace {

// Only the ASCII letters A-Z and a-z count as word characters, so a digit, an accented letter or
// punctuation beside a match still lets a whole-word search succeed.
bool IsAsciiLetter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

QString Text(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A node matches when any field the request turns on (title, address or local path) holds the
// text; fields turned off are not tested at all.
bool NodeMatches(const CVQNodeSnapshot& node, const CVQFindRequest& r) {
    return (r.titles && vq::FindMatches(Text(node.title), r.text, r.wholeWord, r.matchCase)) ||
           (r.addresses && vq::FindMatches(Text(node.address), r.text, r.wholeWord, r.matchCase)) ||
           (r.fileNames && vq::FindMatches(Text(node.localPath), r.text, r.wholeWord, r.matchCase));
}

} // namespace

namespace vq {

bool FindMatches(const QString& text, const QString& what, bool wholeWord, bool matchCase) {
    // An empty search text matches no node, not every node.
    if (what.isEmpty())
        return false;
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Each search resumes one character after the previous hit, so every occurrence is tried; e.g.
    // whole-word "ab" in "cab ab" fails at 1 ("c" before it) and succeeds at 4.
    for (qsizetype at = text.indexOf(what, 0, cs); at >= 0; at = text.indexOf(what, at + 1, cs)) {
        if (!wholeWord)
            return true;
        const qsizetype end = at + what.size();
        if ((at == 0 || !IsAsciiLetter(text[at - 1])) &&
            (end >= text.size() || !IsAsciiLetter(text[end])))
            return true;
    }
    return false;
}

std::uint32_t FindNode(CVQDoc& doc, std::uint32_t start, const CVQFindRequest& request) {
    return CVQTreeQueries(doc).Find(start, request.down, [&request](const CVQNodeSnapshot& node) {
        return NodeMatches(node, request);
    });
}

} // namespace vq
