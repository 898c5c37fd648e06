// The offline error page's texts and the file written from its template.
#include "core/resources/error_page_text.h"

#include "core/address/address.h"
#include "core/address/save_directory.h"
#include "core/address/text_util.h"
#include "core/resources/error_page_template.h"
#include "core/resources/string_table.h"

#include <stdlib.h>
#include <unistd.h>

namespace {

// Ties an error bit to the string ids of its reason and its advice.
struct CVQTexts {
    int bit;
    int reason;
    int advice;
};

// In the order in which the bits pick the texts.
constexpr CVQTexts kTexts[] = {
    {kErrDownloaded, IDS_ERRPAGE_REASON_DOWNLOADED, IDS_ERRPAGE_ADVICE_DOWNLOADED},
    {kErrFailed, IDS_ERRPAGE_REASON_FAILED, IDS_ERRPAGE_ADVICE_FAILED},
    {kErrOtherServer, IDS_ERRPAGE_REASON_OTHER_SERVER, IDS_ERRPAGE_ADVICE_OTHER_SERVER},
    {kErrUrlFilter, IDS_ERRPAGE_REASON_URL_FILTER, IDS_ERRPAGE_ADVICE_URL_FILTER},
    {kErrFileFilter, IDS_ERRPAGE_REASON_FILE_FILTER, IDS_ERRPAGE_ADVICE_FILE_FILTER},
    {kErrTooBig, IDS_ERRPAGE_REASON_TOO_BIG, IDS_ERRPAGE_ADVICE_TOO_BIG},
    {kErrTooSmall, IDS_ERRPAGE_REASON_TOO_SMALL, IDS_ERRPAGE_ADVICE_TOO_SMALL},
    {kErrPreview, IDS_ERRPAGE_REASON_PREVIEW, IDS_ERRPAGE_ADVICE_PREVIEW},
    {kErrOutsideStartDir, IDS_ERRPAGE_REASON_OUTSIDE, IDS_ERRPAGE_ADVICE_OUTSIDE},
    {kErrLevel, IDS_ERRPAGE_REASON_LEVEL, IDS_ERRPAGE_ADVICE_LEVEL},
    {kErrDownloading, IDS_ERRPAGE_REASON_DOWNLOADING, IDS_ERRPAGE_ADVICE_DOWNLOADING},
    {kErrNoNode, IDS_ERRPAGE_REASON_NOT_FOUND, IDS_ERRPAGE_ADVICE_NOT_FOUND},
    {kErrNotDownloadedYet, IDS_ERRPAGE_REASON_NOT_YET, IDS_ERRPAGE_ADVICE_NOT_YET},
    {kErrNotOnDevice, IDS_ERRPAGE_REASON_NOT_ON_DEVICE, IDS_ERRPAGE_ADVICE_NOT_ON_DEVICE},
};

// The first row of kTexts whose bit is set decides. With kErrFailed and kErrTooBig both set, the
// failed texts win; with no known bit set, the not-found texts are used.
const CVQTexts& TextsFor(int bits) {
    for (const CVQTexts& texts : kTexts)
        if ((bits & texts.bit) != 0)
            return texts;
    static constexpr CVQTexts kNotFound{kErrNoNode, IDS_ERRPAGE_REASON_NOT_FOUND,
                                        IDS_ERRPAGE_ADVICE_NOT_FOUND};
    return kNotFound;
}

void ReplaceMarker(std::string& page, int marker, std::string_view value) {
    if (value.empty())
        return; // a browser takes the marker for an unknown tag
    const std::string name = "<VQ_HTML_ERROR_REPLACE_" + std::to_string(marker) + ">";
    // Each occurrence is replaced. The search resumes after the inserted value, so a value that
    // itself holds a marker is not replaced again.
    for (std::size_t at = page.find(name); at != std::string::npos;
         at = page.find(name, at + value.size()))
        page.replace(at, name.size(), value);
}

} // namespace

std::string CVQErrorPageText::ReasonText(const CVQErrorPageInfo& info) {
    return VQText(TextsFor(info.bits).reason);
}

std::string CVQErrorPageText::AdviceText(const CVQErrorPageInfo& info) {
    const CVQTexts& texts = TextsFor(info.bits);
    // Only the failed and level cases format a number into the advice: the error code, or the
    // level limit.
    switch (texts.bit) {
    case kErrFailed:
        return VQFormat(texts.advice, info.errorCode);
    case kErrLevel:
        // A file on another server waits for the offsite limit, not for the main one.
        return VQFormat(info.offsite ? IDS_ERRPAGE_ADVICE_LEVEL_OFFSITE : IDS_ERRPAGE_ADVICE_LEVEL,
                        info.level);
    default:
        return VQText(texts.advice);
    }
}

std::string CVQErrorPageText::PageText(const CVQErrorPageInfo& info) {
    std::string page(vq::ErrorPageTemplate());
    std::string link;
    // A link is made only when the online bit is set and an address is given. An address whose
    // protocol prefix is not recognised is shown as escaped text.
    if ((info.bits & kErrOnline) != 0 && !info.onlineAddress.empty()) {
        const std::string address = vq::HtmlEscape(info.onlineAddress);
        // Only an address the program downloads from may become a link: a "javascript:" one
        // would run in the page.
        link = vq::ProtocolPrefix(info.onlineAddress).empty()
                   ? address
                   : "<a href=\"" + address + "\">" + address + "</a>";
    }
    ReplaceMarker(page, 10, link);
    // The go-online text appears only together with a link; otherwise marker 9 stays in the page.
    ReplaceMarker(page, 9, link.empty() ? std::string() : VQText(IDS_ERRPAGE_GO_ONLINE));
    ReplaceMarker(page, 8, AdviceText(info));
    ReplaceMarker(page, 7, VQText(IDS_ERRPAGE_WHAT_TO_DO));
    ReplaceMarker(page, 6, ReasonText(info));
    ReplaceMarker(page, 5, VQText(IDS_ERRPAGE_REASON));
    ReplaceMarker(page, 4, VQText(IDS_ERRPAGE_NOT_OFFLINE));
    // Markers 3 and 2 both receive the title.
    ReplaceMarker(page, 3, VQText(IDS_ERRPAGE_TITLE));
    ReplaceMarker(page, 2, VQText(IDS_ERRPAGE_TITLE));
    ReplaceMarker(page, 1, VQText(IDS_ERRPAGE_CHARSET));
    return page;
}

std::optional<std::string> CVQErrorPageText::Write(const CVQErrorPageInfo& info,
                                                   const std::string& folder) {
    // The folder is created before the file; an empty folder gives nothing.
    if (folder.empty() || !CreateDirectories(folder))
        return std::nullopt;
    std::string path = folder + "/vqXXXXXX.htm";
    // mkstemps fills in the six X's and keeps the 4-character ".htm" suffix. It creates a new file
    // and opens it.
    const int fd = ::mkstemps(path.data(), 4);
    if (fd < 0)
        return std::nullopt;
    const std::string page = PageText(info);
    std::size_t written = 0;
    // Partial writes are continued from where they stopped; a write giving 0 or an error ends the
    // loop early.
    while (written < page.size()) {
        const ssize_t n = ::write(fd, page.data() + written, page.size() - written);
        if (n <= 0)
            break;
        written += static_cast<std::size_t>(n);
    }
    const bool closed = ::close(fd) == 0;
    // A short write or a failed close removes the file, so no half page is left behind.
    if (written != page.size() || !closed) {
        ::unlink(path.c_str());
        return std::nullopt;
    }
    return path;
}
