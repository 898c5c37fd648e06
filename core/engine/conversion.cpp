// Wiring the conversion to the project, its filters and its engine.
#include "core/engine/conversion.h"

#include "core/engine/download_engine.h"
#include "core/engine/url_filter_match.h"
#include "core/project/doc.h"

// m_links is declared before m_pass, so it is built before m_pass keeps hold of it.
CVQConversion::CVQConversion(CVQDoc& doc) : m_doc(doc), m_filter(doc), m_pass(m_links) {
    m_links.SetFilters(
        {[](const CVQDoc& d, std::string_view address) -> std::optional<bool> {
             const VQFilterVerdict verdict = vq::MatchUrlFilters(d.Settings()->urlFilter, address);
             if (verdict == VQFilterVerdict::kNone)
                 return std::nullopt;
             return verdict == VQFilterVerdict::kInclude;
         },
         [this](const CVQDoc&, const CVQDocNode& node) { return m_filter.FromAnyLocation(node); }});
    // From here the project's link conversion goes through m_links until the destructor.
    m_doc.SetLinkConverter(&m_links);
}

CVQConversion::~CVQConversion() {
    // Cleared only when m_links is still installed, so a converter set by another owner is left
    // alone.
    if (m_doc.LinkConverter() == &m_links)
        m_doc.SetLinkConverter(nullptr);
}

void CVQConversion::Install(CVQDownloadEngine& engine) {
    // Both lambdas capture this, so the engine must not call them after this object is gone.
    engine.SetConversionRule([this](const CVQDoc&, const CVQDocNode& node) {
        return m_links.WouldBeConverted(m_doc, node);
    });
    engine.Hooks().convertLinks = [this](CVQDoc& doc) { m_pass.ConvertAfterDownload(doc); };
}
