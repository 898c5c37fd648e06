// The rules of the new-project wizard that need no window: which page follows which, the save
// directory made from the title, the file types of the custom-options page.
#pragma once

#include <string>
#include <string_view>

enum class VQWizPage {
    kWelcome,
    kTitle,
    kAddressMethod,
    kUrl,
    kImport,
    kAuthentication,
    kDirectory,
    kOptions,
    kCustomOptions,
    kFinish,
    kNone
};

// What the pages chose so far that the way through them depends on.
struct CVQPrjWizChoices {
    int addressMethod = 0;  // 0 type the URL, 1 import bookmarks or favorites, 2 the browser's
    int defaultOptions = 1; // 1 the default download options, 0 custom ones
};

namespace vq {

VQWizPage WizardNextPage(VQWizPage page, const CVQPrjWizChoices& choices);
VQWizPage WizardBackPage(VQWizPage page, const CVQPrjWizChoices& choices);

// The save directory proposed when the project has none: base (LastDir, else "My Downloads"
// in the documents folder) with the first 20 characters of the title, in which each character
// a file name cannot hold is "_"; base alone for an empty title.
std::string WizardDefaultDirectory(std::string_view base, std::string_view title);

// The file-type mask of the custom options: every group but the unchecked ones, so that the
// group without a box ("Other") is always on.
int WizardFileTypes(int checkedBits);

} // namespace vq
