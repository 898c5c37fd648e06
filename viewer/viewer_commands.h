// The viewer's command table: the four views with their soft keys and menus, and the rule that
// greys and ticks menu items. Every surface (soft keys, menus, accelerators) is built from here.
#pragma once

#include <cstddef>
#include <vector>

struct CVQViewerOptions;

enum class VQViewerView { Welcome, Projects, Contents, Browser };

enum class VQViewerCommand {
    None,
    Continue,
    Projects,
    Contents,
    OpenProject,
    FindProject,
    CloseProject,
    DeleteProject,
    Browse,
    ExpandTree,
    CollapseTree,
    ShowRoot,
    Back,
    Refresh,
    Stop,
    HidePictures,
    FitToScreen,
    AddressBar,
    TextLargest,
    TextLarger,
    TextMedium,
    TextSmaller,
    TextSmallest,
    ClearType,
    About,
    Quit,
    Help,
};

// A menu item: a command, a separator (command None, no submenu) or a submenu with its own text.
struct CVQMenuItem {
    VQViewerCommand command = VQViewerCommand::None;
    int textId = 0;
    std::vector<CVQMenuItem> submenu;

    bool IsSeparator() const { return command == VQViewerCommand::None && submenu.empty(); }
};

struct CVQViewCommands {
    VQViewerCommand leftKey;
    int leftKeyTextId; // 0: the view has no left soft key
    std::vector<CVQMenuItem> menu;
};

const CVQViewCommands& ViewCommands(VQViewerView view);

// The text of a command as shown in menus and on keys.
int CommandTextId(VQViewerCommand command);

// The text size a size command sets, or -1 for other commands.
int TextSizeOf(VQViewerCommand command);

// What the menu state depends on.
struct CVQMenuFacts {
    bool projectLoaded = false;
    bool browserShowing = false;
    bool followsLoadingState = false; // platforms 4 and 12
    std::size_t historySize = 0;
    bool loading = false;
};

struct CVQMenuState {
    bool enabled = true;
    bool checked = false;
};

CVQMenuState MenuState(VQViewerCommand command, const CVQMenuFacts& facts,
                       const CVQViewerOptions& options);
