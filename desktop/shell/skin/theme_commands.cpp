// The theme commands.
#include "desktop/shell/skin/theme_commands.h"

#include "core/resources/string_ids.h"
#include "desktop/shell/command_set.h"
#include "desktop/shell/frame.h"
#include "desktop/shell/ribbon/menu_button.h"
#include "desktop/shell/skin/skin_kinds.h"
#include "desktop/shell/ui_text.h"

#include <QAction>
#include <QActionGroup>
#include <QDockWidget>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <array>

namespace {

using S = CVQSkinKinds;

// The seven themes in menu order. Only the Office 2007 entries carry a real style; the others hold
// 0 because ShowThemeChecks and the theme page compare the style only for Office 2007.
constexpr std::array<CVQThemeChoice, 7> kThemes{{
    {VQCommand::kThemeOfficeXp, S::kOfficeXp, 0},
    {VQCommand::kThemeOffice2003, S::kOffice2003, 0},
    {VQCommand::kThemeVs2005, S::kVs2005, 0},
    {VQCommand::kThemeOffice2007Blue, S::kOffice2007, S::kBlue},
    {VQCommand::kThemeOffice2007Black, S::kOffice2007, S::kBlack},
    {VQCommand::kThemeOffice2007Silver, S::kOffice2007, S::kSilver},
    {VQCommand::kThemeOffice2007Aqua, S::kOffice2007, S::kAqua},
}};

} // namespace

namespace vq {

// The span views the same static array each time, so index i here is index i of the theme page's
// radio buttons, which CVQThemePage::Collect relies on.
std::span<const CVQThemeChoice> ThemeChoices() {
    return kThemes;
}

void InstallThemeCommands(CVQFrame& frame) {
    CVQCommandSet& commands = frame.Commands();
    // One action group, owned by the command set, holds all seven theme actions; an action group
    // is exclusive by default, so checking one theme unchecks the one before.
    auto* group = new QActionGroup(&commands);
    for (const CVQThemeChoice& theme : kThemes) {
        group->addAction(commands.Action(theme.command));
        // Each handler copies its choice and holds the frame by reference, so the frame must
        // outlive the command set's handlers. It changes only type and style on a copy of the
        // current options and leaves the rest to ApplyOptions.
        commands.SetHandler(theme.command, [&frame, theme] {
            CVQProgramOptions options = frame.Options();
            options.skinType = theme.type;
            options.skinStyle = theme.style;
            frame.ApplyOptions(options);
        });
    }
    commands.SetHandler(VQCommand::kResetLayout, [&frame] { ResetLayout(frame); });
    // Sets the checks once from the options at install; after that, ShowThemeChecks must be called
    // again whenever the options change.
    ShowThemeChecks(commands, frame.Options());
}

void ShowThemeChecks(CVQCommandSet& commands, const CVQProgramOptions& options) {
    for (const CVQThemeChoice& theme : kThemes) {
        // For example, type kOffice2003 with a stale style 5 still checks Office 2003, because the
        // style counts only for Office 2007. A skin-file type matches no entry, so nothing is
        // checked.
        const bool shown =
            options.skinType == theme.type &&
            (theme.type != CVQSkinKinds::kOffice2007 || options.skinStyle == theme.style);
        commands.Action(theme.command)->setChecked(shown);
    }
}

// The menu adds the command set's own actions, so this menu and the ribbon button's menu show the
// same checks.
QMenu* ThemeMenu(CVQCommandSet& commands, QWidget* parent) {
    auto* menu = new QMenu(UiText(IDS_THEME_MENU), parent);
    for (const CVQThemeChoice& theme : kThemes)
        menu->addAction(commands.Action(theme.command));
    menu->addSeparator();
    menu->addAction(commands.Action(VQCommand::kUseRibbon));
    menu->addAction(commands.Action(VQCommand::kResetLayout));
    return menu;
}

CVQMenuButton* ThemeButton(CVQCommandSet& commands, QWidget* parent) {
    auto* button = new CVQMenuButton(parent);
    button->setObjectName(QStringLiteral("ThemeButton"));
    button->setText(UiText(IDS_THEME_SELECT));
    button->setToolTip(UiText(IDS_THEME_SELECT));
    // When the desktop's icon theme lacks the first name, the second name is tried.
    button->setIcon(QIcon::fromTheme(QStringLiteral("preferences-desktop-theme"),
                                     QIcon::fromTheme(QStringLiteral("applications-graphics"))));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setAutoRaise(true);
    // The menu is parented to the button and is deleted with it.
    button->setMenu(ThemeMenu(commands, button));
    return button;
}

void ResetLayout(CVQFrame& frame) {
    QMainWindow& window = frame.Window();
    QDockWidget* panes[] = {frame.Pane(CVQFrame::VQPane::kProjects),
                            frame.Pane(CVQFrame::VQPane::kContents),
                            frame.Pane(CVQFrame::VQPane::kLog)};
    for (QDockWidget* pane : panes) {
        // Floating panes are docked again first, so that all three lie in the left area before
        // they are tabbed.
        pane->setFloating(false);
        window.addDockWidget(Qt::LeftDockWidgetArea, pane);
        pane->show();
    }
    // Chains the tabs as Projects, Contents, Log. Raising panes[1] puts Contents in front.
    window.tabifyDockWidget(panes[0], panes[1]);
    window.tabifyDockWidget(panes[1], panes[2]);
    panes[1]->raise();
    // For example, a 1200 px wide window gives the left dock 400 px.
    window.resizeDocks({panes[0]}, {window.width() / 3}, Qt::Horizontal);
    // Skipped when the frame has no main toolbar.
    if (QToolBar* toolbar = frame.MainToolBar()) {
        window.addToolBar(Qt::TopToolBarArea, toolbar);
        toolbar->show();
    }
}

} // namespace vq
