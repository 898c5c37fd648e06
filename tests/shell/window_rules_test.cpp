// The rules behind the desktop window that need no window: which commands a state enables, and
// what a change of the program options sets off.
#include "core/project/program_options.h"
#include "desktop/model/command_table.h"
#include "desktop/model/options_change.h"

#include <gtest/gtest.h>
#include <set>

namespace {

// The columns give enabled states with no project, with a project open and idle, and with its
// download running. kIdle is the only rule that holds with no project yet drops during a run.
TEST(CommandTableTest, EnabledRulesFollowTheProjectAndTheRun) {
    using R = VQEnableRule;
    const struct {
        R rule;
        bool none, open, running;
    } table[] = {
        {R::kAlways, true, true, true},        {R::kProject, false, true, true},
        {R::kProjectIdle, false, true, false}, {R::kRunning, false, false, true},
        {R::kIdle, true, true, false},
    };
    for (const auto& row : table) {
        // The arguments are project open, then download running; no project with a run going is
        // never asked.
        EXPECT_EQ(vq::CommandEnabled(row.rule, false, false), row.none);
        EXPECT_EQ(vq::CommandEnabled(row.rule, true, false), row.open);
        EXPECT_EQ(vq::CommandEnabled(row.rule, true, true), row.running);
    }
}

TEST(CommandTableTest, EveryCommandHasItsTextsAndNoKeyTwice) {
    std::set<std::string> keys;
    // Each entry must name both texts. Null shortcuts are skipped, and insert reports false on a
    // repeated shortcut, compared as text because the set holds std::string.
    for (const CVQCommandInfo& info : vq::CommandTable()) {
        EXPECT_NE(info.textId, 0);
        EXPECT_NE(info.promptId, 0);
        if (info.shortcut) {
            EXPECT_TRUE(keys.insert(info.shortcut).second) << info.shortcut;
        }
    }
    // Editing commands that change a project wait for the end of its download.
    for (VQCommand command : {VQCommand::kSettings, VQCommand::kStart, VQCommand::kAddFolder,
                              VQCommand::kDeleteNode, VQCommand::kConvert, VQCommand::kSaveAs})
        EXPECT_EQ(vq::CommandInfo(command).rule, VQEnableRule::kProjectIdle);
}

// Each row edits one field of the default options; the designated initializers leave every other
// flag at its default, so any extra flag makes the row fail. Switching auto-save off stops the
// timer, while changing its minutes restarts it.
TEST(OptionsChangeTest, EachDifferenceSetsOffItsAction) {
    const CVQProgramOptions before;
    using Edit = void (*)(CVQProgramOptions&);
    const struct {
        const char* name;
        Edit edit;
        CVQOptionsChange expected;
    } table[] = {
        {"nothing", [](CVQProgramOptions&) {}, {}},
        {"proxy port", [](CVQProgramOptions& o) { o.proxyPort = 8080; }, {.internetAccess = true}},
        {"language", [](CVQProgramOptions& o) { o.useLngFile = true; }, {.language = true}},
        {"auto-save off",
         [](CVQProgramOptions& o) { o.autoSaveTime = false; },
         {.autoSaveTimer = VQTimerAction::kStop}},
        {"auto-save minutes",
         [](CVQProgramOptions& o) { o.autoSaveValue = 9; },
         {.autoSaveTimer = VQTimerAction::kRestart}},
        {"ribbon", [](CVQProgramOptions& o) { o.useRibbonUi = false; }, {.theme = true}},
        {"tray", [](CVQProgramOptions& o) { o.useTray = true; }, {.trayIcon = true}},
        {"font", [](CVQProgramOptions& o) { o.fontName = "Sans"; }, {.treeFont = true}},
        {"version check off",
         [](CVQProgramOptions& o) { o.checkUpdates = 0; },
         {.stopVersionCheck = true}},
    };
    for (const auto& row : table) {
        CVQProgramOptions after = before;
        row.edit(after);
        // Both sides hold a browser history, so that only its emptying shows.
        CVQProgramOptions from = before;
        from.browserUrlList = after.browserUrlList = {"http://a/"};
        EXPECT_EQ(vq::CompareOptions(from, after), row.expected) << row.name;
    }
    // File names that differ only in letter case are the same language file, so no language change
    // is reported.
    CVQProgramOptions named = before;
    named.lngFile = "German.lng";
    CVQProgramOptions renamed = named;
    renamed.lngFile = "GERMAN.LNG";
    EXPECT_FALSE(vq::CompareOptions(named, renamed).language);
    CVQProgramOptions cleared = before;
    cleared.browserUrlList.clear();
    // Emptying the browser list is reported as clearBrowserHistory.
    EXPECT_TRUE(vq::CompareOptions(before, cleared).clearBrowserHistory);
}

} // namespace
