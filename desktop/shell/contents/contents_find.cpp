// Finding nodes in the contents tree.
#include "desktop/shell/contents/contents_find.h"

#include "desktop/project/doc.h"

#include <mutex>

namespace {

bool IsAsciiLetter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool NodeMatches(const CVQDocNode& node, const CVQFindRequest& r) {
    return (r.titles && vq::FindMatches(Text(node.Title()), r.text, r.wholeWord, r.matchCase)) ||
           (r.addresses &&
            vq::FindMatches(Text(node.Address()), r.text, r.wholeWord, r.matchCase)) ||
           (r.fileNames &&
            vq::FindMatches(Text(node.LocalPath()), r.text, r.wholeWord, r.matchCase));
}

// The node before node in pre-order: the last descendant of its previous sibling, else its
// parent.
const CVQDocNode* PreviousPreOrder(const CVQDocNode* node) {
    const CVQDocNode* prev = node->prev;
    if (!prev)
        return node->parent;
    while (const CVQDocNode* child = prev->firstChild) {
        prev = child;
        while (const CVQDocNode* next = prev->next)
            prev = next;
    }
    return prev;
}

} // namespace

namespace vq {

bool FindMatches(const QString& text, const QString& what, bool wholeWord, bool matchCase) {
    if (what.isEmpty())
        return false;
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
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
    std::lock_guard lock(doc.TreeLock());
    CVQDocTree& tree = doc.Tree();
    const CVQDocNode* root = tree.Root();
    const CVQDocNode* from = tree.NodeById(start);
    if (!root || !from)
        return 0;
    if (request.down) {
        for (const CVQDocNode* n = CVQDocTree::NextPreOrder(from, root); n;
             n = CVQDocTree::NextPreOrder(n, root))
            if (NodeMatches(*n, request))
                return n->id;
        return 0;
    }
    for (const CVQDocNode* n = from == root ? nullptr : PreviousPreOrder(from); n;
         n = n == root ? nullptr : PreviousPreOrder(n))
        if (NodeMatches(*n, request))
            return n->id;
    return 0;
}

} // namespace vq
