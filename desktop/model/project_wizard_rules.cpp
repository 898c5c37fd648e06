// Pages, directory and file types of the new-project wizard.
#include "desktop/model/project_wizard_rules.h"

#include "core/project/file_types.h"
#include "core/project/project_settings.h"

namespace {

// The title's length limit for the directory name, counted in UTF-8 characters, not bytes.
constexpr std::size_t kTitleCharacters = 20;
// The wizard's file-type boxes: every group but "Other".
constexpr int kBoxBits = vq::kGroupHtml | vq::kGroupImage | vq::kGroupAudio | vq::kGroupVideo |
                         vq::kGroupJava | vq::kGroupDocument | vq::kGroupArchive;

// The first n characters of UTF-8 text (a character is never cut in two).
std::string_view FirstCharacters(std::string_view text, std::size_t n) {
    // Each step takes one lead byte and the continuation bytes (10xxxxxx) after it: for "é1", n =
    // 1 gives the two bytes of "é".
    std::size_t end = 0;
    for (std::size_t count = 0; end < text.size() && count < n; ++count) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
    }
    return text.substr(0, end);
}

} // namespace

namespace vq {

// Only addressMethod 1 goes to the import page, 0 and 2 to the URL page; both then skip each other
// and go on to authentication.
VQWizPage WizardNextPage(VQWizPage page, const CVQPrjWizChoices& choices) {
    using P = VQWizPage;
    switch (page) {
    case P::kAddressMethod:
        return choices.addressMethod == 1 ? P::kImport : P::kUrl;
    case P::kUrl:
    case P::kImport:
        return P::kAuthentication;
    case P::kOptions:
        return choices.defaultOptions ? P::kFinish : P::kCustomOptions;
    case P::kFinish:
    case P::kNone:
        return P::kNone;
    default:
        // Every other page goes to the next one in the enum: title to address method,
        // authentication to directory, custom options to finish.
        return static_cast<P>(static_cast<int>(page) + 1);
    }
}

// The import page is named explicitly because the enum step back from it would land on the URL
// page.
VQWizPage WizardBackPage(VQWizPage page, const CVQPrjWizChoices& choices) {
    using P = VQWizPage;
    switch (page) {
    case P::kWelcome:
    case P::kNone:
        return P::kNone;
    case P::kImport:
        return P::kAddressMethod;
    case P::kAuthentication:
        return choices.addressMethod == 1 ? P::kImport : P::kUrl;
    case P::kFinish:
        return choices.defaultOptions ? P::kOptions : P::kCustomOptions;
    default:
        return static_cast<P>(static_cast<int>(page) - 1);
    }
}

std::string WizardDefaultDirectory(std::string_view base, std::string_view title) {
    std::string dir(base);
    if (title.empty())
        return dir;
    std::string part(FirstCharacters(title, kTitleCharacters));
    // Example: the title "My Site: 2" gives "My_Site__2"; every other character, non-ASCII ones
    // too, is kept.
    for (char& c : part)
        if (std::string_view(" \"*/:<>\\|").find(c) != std::string_view::npos)
            c = '_';
    return DirectoryWithSlash(dir) + part;
}

int WizardFileTypes(int checkedBits) {
    // Example: with only the HTML and image boxes checked, the other box bits are cleared from
    // kGroupAll, and "Other" stays on; checked bits that have no box change nothing.
    return kGroupAll & ~(kBoxBits & ~checkedBits);
}

} // namespace vq
