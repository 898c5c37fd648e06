// What the program does after the Options dialog closes with OK: the differences between the
// options before and after, each turned into the action it calls for.
#pragma once

struct CVQProgramOptions;

enum class VQTimerAction { kNone, kStart, kStop, kRestart };

struct CVQOptionsChange {
    bool internetAccess = false; // proxy or connection settings: Internet access is set up again
    bool language = false;       // the language is loaded again and the views refreshed
    VQTimerAction autoSaveTimer = VQTimerAction::kNone;
    bool theme = false;    // the theme and the command surface are applied again
    bool trayIcon = false; // the tray icon is added or removed
    bool treeFont = false; // the trees re-create their fonts
    bool stopVersionCheck = false;
    bool clearBrowserHistory = false; // the address bar's list is emptied

    bool operator==(const CVQOptionsChange&) const = default;
};

namespace vq {

CVQOptionsChange CompareOptions(const CVQProgramOptions& before, const CVQProgramOptions& after);

} // namespace vq
