// The comparison of the program options before and after the Options dialog.
#include "desktop/model/options_change.h"

#include "core/address/text_util.h"
#include "core/project/program_options.h"

namespace {

// The cache and redirect settings count as Internet access too, so a change to either also sets up
// access again.
bool ProxyChanged(const CVQProgramOptions& a, const CVQProgramOptions& b) {
    return a.useProxy != b.useProxy || a.proxyAddress != b.proxyAddress ||
           a.proxyPort != b.proxyPort || a.ftpProxyAddress != b.ftpProxyAddress ||
           a.ftpProxyPort != b.ftpProxyPort || a.proxyUserId != b.proxyUserId ||
           a.proxyPassword != b.proxyPassword || a.connType != b.connType ||
           a.useCache != b.useCache || a.redirect != b.redirect;
}

bool FontChanged(const CVQProgramOptions& a, const CVQProgramOptions& b) {
    return a.fontHeight != b.fontHeight || a.fontWeight != b.fontWeight ||
           a.fontScript != b.fontScript || a.fontName != b.fontName;
}

// Any change of autoSaveTime starts the timer when the new value is nonzero, else stops it; with
// it unchanged and on, a new autoSaveValue restarts it, and with it off a new value does nothing.
VQTimerAction AutoSaveAction(const CVQProgramOptions& a, const CVQProgramOptions& b) {
    if (a.autoSaveTime != b.autoSaveTime)
        return b.autoSaveTime ? VQTimerAction::kStart : VQTimerAction::kStop;
    if (b.autoSaveTime && a.autoSaveValue != b.autoSaveValue)
        return VQTimerAction::kRestart;
    return VQTimerAction::kNone;
}

} // namespace

namespace vq {

CVQOptionsChange CompareOptions(const CVQProgramOptions& before, const CVQProgramOptions& after) {
    CVQOptionsChange change;
    change.internetAccess = ProxyChanged(before, after);
    // Turning the language file on or off counts, while a file name that differs only in case does
    // not.
    change.language =
        before.useLngFile != after.useLngFile || !EqualsIgnoreCase(before.lngFile, after.lngFile);
    change.autoSaveTimer = AutoSaveAction(before, after);
    change.theme = before.skinType != after.skinType || before.skinStyle != after.skinStyle ||
                   before.useRibbonUi != after.useRibbonUi ||
                   before.useSkinFile != after.useSkinFile ||
                   !EqualsIgnoreCase(before.skinFile, after.skinFile);
    change.trayIcon = before.useTray != after.useTray;
    change.treeFont = FontChanged(before, after);
    // Only a change from checking to not checking sets this; turning the check on sets nothing.
    change.stopVersionCheck = before.checkUpdates != 0 && after.checkUpdates == 0;
    // This depends only on the new options: an empty address list asks for clearing each time,
    // even when it was empty before.
    change.clearBrowserHistory = after.browserUrlList.empty();
    return change;
}

} // namespace vq
