// The theme commands of the window: the seven visual themes, "Use Ribbon interface" and "Reset
// Layout", their menu for the classic menus and the ribbon's caption bar, and their handlers.
#pragma once

#include "desktop/model/command_table.h"

#include <span>

class CVQCommandSet;
class CVQMenuButton;
class CVQFrame;
class QMenu;
class QToolButton;
class QWidget;
struct CVQProgramOptions;

// A theme command and the "SkinType" / "SkinStyle" it chooses.
struct CVQThemeChoice {
    VQCommand command;
    int type;
    int style;
};

namespace vq {

// The seven themes in the order of their menu.
std::span<const CVQThemeChoice> ThemeChoices();

// Sets the handlers of the theme commands and "Reset Layout" on the frame's commands.
void InstallThemeCommands(CVQFrame& frame);
// Checks the command of the theme the options show (none for a skin file).
void ShowThemeChecks(CVQCommandSet& commands, const CVQProgramOptions& options);

// The theme menu: the seven themes, then "Use Ribbon interface" and "Reset Layout".
QMenu* ThemeMenu(CVQCommandSet& commands, QWidget* parent);
// The ribbon's "Select Visual Theme" button, opening the theme menu.
CVQMenuButton* ThemeButton(CVQCommandSet& commands, QWidget* parent);

// The panes back where the first start puts them: docked on the left, tabbed together, a third
// of the window wide, all shown; toolbars shown and docked at the top.
void ResetLayout(CVQFrame& frame);

} // namespace vq
