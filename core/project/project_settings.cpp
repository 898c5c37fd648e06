// Defaults, start addresses and the validation of stored values of a project's settings.
#include "core/project/project_settings.h"

#include "core/project/program_options.h"
#include "core/resources/string_table.h"
#include "platform/user_dirs.h"

// fileExt[i] is filled for the i-th bit of kFileGroupOrder, so the array follows that order.
// DefaultExtList gets true here, whereas CVQTempl::Read rebuilds the lists with false.
CVQPrjSettings::CVQPrjSettings() {
    for (std::size_t i = 0; i < vq::kFileGroupCount; ++i)
        fileExt[i] = vq::DefaultExtList(vq::kFileGroupOrder[i], true);
}

void CVQPrjSettings::Reset(const CVQProgramOptions& options) {
    Reset(options, vq::DocumentsDirectory());
}

void CVQPrjSettings::Reset(const CVQProgramOptions& options, std::string_view documentsDir) {
    *this = CVQPrjSettings();
    // The record was just replaced by a default-constructed one, so every field not set below (URL
    // filters, start addresses, extension lists) keeps its constructor default.
    projectDir = vq::DefaultSaveDirectory(options.lastFilesDir, documentsDir);
    copyPrTo = options.copyPrTo;
    copyPrDirName = options.lastCopyDir;
    storageName = options.storageName;
    // Only the first character of the option is kept; an empty option gives '\0', which the
    // template writer stores as an empty quoted value.
    readerDrive = options.readerDrive.empty() ? '\0' : options.readerDrive.front();
}

bool CVQPrjSettings::AddStartUrl(std::string_view url, std::string* message) {
    // One empty entry is how a new record starts (startUrl{std::string()}), so the first address
    // replaces it instead of following it.
    if (startUrl.size() == 1 && startUrl.front().empty()) {
        startUrl.front() = url;
        return true;
    }
    // The count of existing entries is checked, so with 100 present the call fails and the list is
    // unchanged.
    if (startUrl.size() >= kMaxStartUrls) {
        if (message)
            *message = VQFormat(IDS_TOO_MANY_URLS, static_cast<int>(kMaxStartUrls));
        return false;
    }
    startUrl.emplace_back(url);
    return true;
}

std::vector<std::string> CVQPrjSettings::DownloadUrls() const {
    if (singleUrl && !startUrl.empty())
        return {startUrl.front()};
    return startUrl;
}

CVQCustomArray* CVQPrjSettings::ExtList(int groupBit) {
    // A value FileGroupIndex does not map gives a negative index and so nullptr, never an
    // out-of-range element.
    const int index = vq::FileGroupIndex(groupBit);
    return index < 0 ? nullptr : &fileExt[static_cast<std::size_t>(index)];
}

const CVQCustomArray* CVQPrjSettings::ExtList(int groupBit) const {
    return const_cast<CVQPrjSettings*>(this)->ExtList(groupBit);
}

namespace vq {

std::string DirectoryWithSlash(std::string_view path) {
    std::string dir(path);
    // Example: "docs" becomes "docs/", "docs/" stays as it is, and "" stays "".
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return dir;
}

std::string DefaultSaveDirectory(std::string_view lastFilesDir, std::string_view documentsDir) {
    if (!lastFilesDir.empty())
        return DirectoryWithSlash(lastFilesDir);
    return DirectoryWithSlash(documentsDir) + "My Downloads/";
}

bool IsValidTimeout(long long stored) {
    return stored >= 10 && stored <= 600;
}
bool IsValidRetries(long long stored) {
    return stored >= 0 && stored <= 100;
}
bool IsValidFlag(long long stored) {
    return stored == 0 || stored == 1;
}
bool IsValidAgentType(long long stored) {
    return stored >= 0 && stored <= 9;
}
bool IsValidRunState(long long stored) {
    return stored >= 0 && stored <= 4;
}

int ProtocolFromStored(long long stored) {
    // Example: 0 or 16 falls back to 15, the value with all four protocol bits set.
    return stored >= 1 && stored <= 15 ? static_cast<int>(stored) : 15;
}

int LevelFromStored(unsigned storedWord) {
    return storedWord == 0xFFFF ? 0 : static_cast<int>(storedWord);
}

int TreeUpdateFromStored(int stored) {
    // 3 (initial) is taken as 2 (collapse); 0, 1 and 2 pass through unchanged.
    return stored == 3 ? 2 : stored;
}

} // namespace vq
