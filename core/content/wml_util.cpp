// The walk over a WML deck's elements.
#include "core/content/wml_util.h"

#include "core/content/document_link.h"
#include "core/content/stored_file.h"
#include "core/content/xml_util.h"
#include "core/project/doc.h"

#include <functional>

namespace {

using Node = CVQXmlUtil::Node;

// The attribute of an element that holds a link; none for every other element.
std::string_view LinkAttribute(Node element) {
    static constexpr struct {
        std::string_view element;
        std::string_view attribute;
    } kLinks[] = {{"go", "href"}, {"a", "href"}, {"img", "src"}};
    const std::string name = CVQXmlUtil::NodeName(element);
    for (const auto& link : kLinks)
        if (CVQXmlUtil::SameName(name, link.element))
            return link.attribute;
    return {};
}

// Loads the file and returns its "wml" element (the document's first element), or an empty
// node when the file is no deck.
Node LoadDeck(CVQXmlUtil& xml, const std::string& path) {
    if (!xml.Load(path))
        return {};
    const Node first = CVQXmlUtil::FirstElementChild(xml.Root());
    return CVQXmlUtil::SameName(CVQXmlUtil::NodeName(first), "wml") ? first : Node();
}

// Calls visit for every element below deck that holds its link attribute, in document order,
// with the attribute's name and value.
void WalkLinks(Node deck, const std::function<void(Node element, std::string_view attribute,
                                                   const std::string& value)>& visit) {
    Node node = CVQXmlUtil::FirstElementChild(deck);
    while (node) {
        if (node.type() == pugi::node_element) {
            const std::string_view attribute = LinkAttribute(node);
            std::string value;
            if (!attribute.empty() && CVQXmlUtil::GetAttribute(node, attribute, value))
                visit(node, attribute, value);
        }
        // Pre-order without recursion: the children first, then the next sibling of the
        // nearest ancestor that has one.
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && node != deck && !node.next_sibling())
            node = node.parent();
        node = node && node != deck ? node.next_sibling() : Node();
    }
}

} // namespace

bool CVQWmlUtil::IsWml(const std::string& path) {
    CVQXmlUtil xml;
    return !LoadDeck(xml, path).empty();
}

bool CVQWmlUtil::ExtractWml(const std::string& path, std::vector<std::string>& links,
                            std::string_view baseDir, const CVQDoc& doc, bool rewrite) {
    CVQXmlUtil xml;
    const Node deck = LoadDeck(xml, path);
    if (!deck)
        return false;
    bool changed = false;
    WalkLinks(deck, [&](Node element, std::string_view attribute, const std::string& value) {
        links.push_back(value);
        if (!rewrite)
            return;
        CVQXmlUtil::SetAttribute(element, attribute,
                                 vq::ConvertedDocumentLink(doc, value, baseDir));
        changed = true;
    });
    // A deck that cannot be saved keeps its old content; its links count all the same.
    if (changed)
        vq::ReplaceStoredFile(doc.CopyFolderOf(path), path,
                              [&xml](const std::string& temp) { return xml.Save(temp); });
    return true;
}

bool CVQWmlUtil::RewriteWmlLinks(const std::string& path, const std::string& outPath,
                                 std::string_view baseDir, const CVQDoc& doc) {
    CVQXmlUtil xml;
    const Node deck = LoadDeck(xml, path);
    if (!deck)
        return false;
    WalkLinks(deck, [&](Node element, std::string_view attribute, const std::string& value) {
        CVQXmlUtil::SetAttribute(element, attribute,
                                 vq::ConvertedDocumentLink(doc, value, baseDir));
    });
    return xml.Save(outPath);
}
