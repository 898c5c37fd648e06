// XML documents read and written through pugixml: loading and saving a document as it stands,
// a handful of node operations, and the reading of the program's version file.
//
// Documents come from servers, so the reading is made for hostile input: nothing outside the
// file is ever fetched (external entities and DTDs are not read), entities a document declares
// are never expanded (an expansion bomb stays a few bytes of text), a file larger than
// kMaxDocumentBytes does not load, and every text read out is cut to its size, never refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

class CVQXmlUtil {
public:
    using Node = pugi::xml_node;

    // Sizes of the texts read out, their terminating byte included: a text is cut to one byte
    // less.
    static constexpr std::size_t kNameSize = 256;
    static constexpr std::size_t kAttributeSize = 10240;
    static constexpr std::size_t kVersionTextSize = 1040;
    // Larger files are not loaded.
    static constexpr std::uintmax_t kMaxDocumentBytes = 8 * 1024 * 1024;

    CVQXmlUtil() = default;
    virtual ~CVQXmlUtil() = default;
    CVQXmlUtil(const CVQXmlUtil&) = delete;
    CVQXmlUtil& operator=(const CVQXmlUtil&) = delete;

    // Loads the file. False for an empty path, a missing, too large or not well-formed file,
    // which leaves an empty document in which no element is found. The document keeps the
    // file's bytes: white space, line ends, comments, the declaration and the DOCTYPE are
    // saved again as they were read.
    bool Load(const std::string& path);
    // Writes the document to path, in the encoding it was read in. False for an empty path or
    // when the file cannot be written.
    bool Save(const std::string& path);

    // The document seen as a node.
    Node Root() const { return m_doc; }

    // The first child of node that is an element, looking into a document node the same way;
    // an empty node when there is none.
    static Node FirstElementChild(Node node);
    // The next sibling of any type, or an empty node.
    static Node NextSibling(Node node) { return node.next_sibling(); }
    // The node's name, empty for a node without one.
    static std::string NodeName(Node node, std::size_t size = kNameSize);
    // The text of the node and its descendants; empty when the node's first child is an
    // element.
    static std::string NodeText(Node node, std::size_t size);
    // The value of the first attribute whose name equals name ignoring case, references
    // decoded; false when there is none.
    static bool GetAttribute(Node node, std::string_view name, std::string& value,
                             std::size_t size = kAttributeSize);
    // Replaces the value of that attribute, or adds it; false when the name is empty or the
    // node is not an element.
    static bool SetAttribute(Node element, std::string_view name, std::string_view value);
    // Every element of that name (ignoring case), in document order.
    std::vector<Node> ElementsByTagName(std::string_view name) const;

    // Reads the version file: the first "product" element's "version" attribute, and of its
    // children the text of "features", the "url" attribute of "download" and the text of
    // "alternative" (trimmed, without CDATA markers). download and alternative are cleared
    // first. True when a version was read.
    bool ReadVersionFile(const std::string& path, std::string& version, std::string& features,
                         std::string& download, std::string& alternative);

    // Whether two element or attribute names are equal: ignoring case, and both present.
    static bool SameName(std::string_view a, std::string_view b);

private:
    // Makes every attribute value fit between double quotes, as the saved document writes it.
    void QuoteValues();

    pugi::xml_document m_doc;
    pugi::xml_encoding m_encoding = pugi::encoding_utf8;
    // The bytes before the first element (declaration, DOCTYPE, comments and the white space
    // between them) and the white space at the end, written again as they were read.
    std::string m_prolog;
    std::string m_trailing;
    bool m_keepProlog = false;
};
