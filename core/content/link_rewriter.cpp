// Rewriting the links of a stored file for the conversion pass and the print copy.
#include "core/content/link_rewriter.h"

#include "core/address/address.h"
#include "core/content/link_cleanup.h"
#include "core/content/link_processor.h"
#include "core/content/page_edits.h"
#include "core/content/tag_table.h"
#include "core/project/doc.h"
#include "core/project/link_converter.h"

// Rewrites the followable links of a stored file through the document's link converter and records
// each change as an edit in m_edits. TagFound runs before Links for each tag, so in print mode a
// FRAME or IFRAME makes Links return at once and makes KeepGoing end the scan. A BASE tag sets the
// base used by the links after it, marks the page for the pass and is commented out once per tag.
// When the converter returns nothing for a link, the link is replaced by its resolved address if
// commenting out the BASE would change its meaning.
CVQLinkRewriter::CVQLinkRewriter(CVQDoc& doc, CVQDocNode* page, std::string pageAddress,
                                 std::string base, std::string pagePath, VQMode mode, bool javaFile,
                                 CVQPageEdits& edits)
    : m_doc(doc), m_page(page), m_pageAddress(std::move(pageAddress)), m_base(std::move(base)),
      m_pagePath(std::move(pagePath)), m_mode(mode), m_javaFile(javaFile), m_edits(edits) {}

void CVQLinkRewriter::TagFound(int row) {
    if (m_mode == VQMode::Print && (row == kRowFrame || row == kRowIFrame))
        m_frameFound = true;
}

void CVQLinkRewriter::Links(CVQLinkList& links, int row, const CVQTagPlace& place) {
    if (m_frameFound)
        return;
    CVQLinkConverter* converter = m_doc.LinkConverter();
    bool commented = false;
    for (const CVQFoundLink& link : links) {
        // name refers to m_name, so it changes when the next link is cleaned and must not be kept
        // past this iteration.
        CVQLinkCleanup::Clean(link.text, m_name);
        const std::string& name = m_name;
        if (row == kRowBase) {
            m_base = CVQLinkProcessor::BaseOf(name, m_base, m_pageAddress);
            CVQLinkProcessor::MarkForPass(m_doc, m_page);
            // A BASE tag with several links is commented out only once, since a second CommentOut
            // would insert a second pair of markers into the same tag.
            if (!commented)
                m_edits.CommentOut(place);
            commented = true;
            continue;
        }
        if (!converter || !CVQLinkCleanup::IsFollowable(name) ||
            !CVQLinkProcessor::PassesRewriteTest(name, m_javaFile))
            continue;
        CVQLinkToConvert request;
        request.link = name;
        request.pageDirUrl = m_base;
        request.pageAddress = m_pageAddress;
        request.pagePath = m_pagePath;
        request.isHtml = CVQLinkProcessor::IsHtmlRow(row);
        request.absolute = m_mode == VQMode::Print;
        if (const auto converted = converter->ConvertedLink(m_doc, request))
            m_edits.ReplaceLink(link, place, *converted);
        else if (!CVQLinkProcessor::KeepsItsMeaning(name, m_base, m_pageAddress))
            // The BASE it counted from is a comment now: it keeps pointing to the server.
            m_edits.ReplaceLink(link, place, vq::ResolveLink(name, m_base, m_pageAddress));
    }
}
