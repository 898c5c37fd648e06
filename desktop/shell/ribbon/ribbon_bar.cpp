// The ribbon.
#include "desktop/shell/ribbon/ribbon_bar.h"

#include "core/project/doc.h"
#include "core/resources/string_ids.h"
#include "desktop/model/speed_step.h"
#include "desktop/shell/command_set.h"
#include "desktop/shell/frame.h"
#include "desktop/shell/project_host.h"
#include "desktop/shell/ribbon/key_tips.h"
#include "desktop/shell/ribbon/menu_button.h"
#include "desktop/shell/ribbon/ribbon_field.h"
#include "desktop/shell/ribbon/ribbon_page.h"
#include "desktop/shell/ribbon/ribbon_panel.h"
#include "desktop/shell/skin/theme_commands.h"
#include "desktop/shell/ui_text.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace {

// The ribbon's own short labels; the menus keep the commands' full names.
int RibbonLabel(VQCommand command) {
    using C = VQCommand;
    // 0 means no ribbon label, and CommandButton then keeps the action's own text.
    switch (command) {
    case C::kNew:
        return IDS_RIBBON_LBL_NEW;
    case C::kOpen:
        return IDS_RIBBON_LBL_OPEN;
    case C::kExport:
        return IDS_RIBBON_LBL_EXPORT;
    case C::kDeleteProject:
        return IDS_RIBBON_LBL_DELETE;
    case C::kSettings:
        return IDS_RIBBON_LBL_SETTINGS;
    case C::kStart:
        return IDS_RIBBON_LBL_START;
    case C::kStop:
        return IDS_RIBBON_LBL_STOP;
    case C::kPause:
        return IDS_RIBBON_LBL_PAUSE;
    case C::kPreview:
        return IDS_RIBBON_LBL_PREVIEW;
    case C::kBrowseFiles:
        return IDS_RIBBON_LBL_BROWSE;
    case C::kFind:
        return IDS_RIBBON_LBL_FIND;
    case C::kNodeProperties:
        return IDS_RIBBON_LBL_PROPERTIES;
    case C::kOptions:
        return IDS_RIBBON_LBL_OPTIONS;
    case C::kSchedule:
        return IDS_RIBBON_LBL_SCHEDULE;
    case C::kConvert:
        return IDS_RIBBON_LBL_CONVERT;
    case C::kReport:
        return IDS_RIBBON_LBL_REPORT;
    case C::kHelpTopics:
        return IDS_RIBBON_LBL_HELP;
    case C::kTip:
        return IDS_RIBBON_LBL_TIP;
    case C::kCheckVersion:
        return IDS_RIBBON_LBL_VERSION;
    case C::kPaste:
        return IDS_RIBBON_LBL_PASTE;
    case C::kCut:
        return IDS_RIBBON_LBL_CUT;
    case C::kCopy:
        return IDS_RIBBON_LBL_COPY;
    case C::kAddUrlFilter:
        return IDS_RIBBON_LBL_URL_FILTER;
    case C::kSelectForDownload:
        return IDS_RIBBON_LBL_SELECT;
    case C::kDownloadBranch:
        return IDS_RIBBON_LBL_BRANCH;
    case C::kConvertBranch:
        return IDS_RIBBON_LBL_CONVERT_BRANCH;
    case C::kAddFolder:
        return IDS_RIBBON_LBL_ADD_FOLDER;
    case C::kAddLink:
        return IDS_RIBBON_LBL_ADD_LINK;
    case C::kDeleteNode:
        return IDS_RIBBON_LBL_DELETE_NODE;
    case C::kMaximizeBrowser:
        return IDS_RIBBON_LBL_MAXIMIZE;
    case C::kPaneProjects:
        return IDS_RIBBON_LBL_PROJECTS;
    case C::kPaneContents:
        return IDS_RIBBON_LBL_CONTENTS;
    case C::kPaneLog:
        return IDS_RIBBON_LBL_LOG;
    default:
        return 0;
    }
}

// A large button of the ribbon: the command's action (enabled, checked and run as everywhere)
// under the ribbon's own label. The action's text changes ("Restore Browser") are followed.
QToolButton* CommandButton(VQCommand command, QAction* action, QWidget* parent) {
    // "Start Download" has the download types' menu beside it.
    QToolButton* button =
        command == VQCommand::kStart ? new CVQMenuButton(parent) : new QToolButton(parent);
    // The button follows the action's enabled and checked state and runs it on click. The key tips
    // read the action's text, not this label, for their letters.
    button->setDefaultAction(action);
    if (const int label = RibbonLabel(command)) {
        // relabel runs at once and again on every change of the action, so a later change of the
        // action keeps the ribbon's label.
        const auto relabel = [button, action, command, label] {
            // For example, once Maximize Browser is checked, the button reads the "Restore
            // Browser" text until it is unchecked.
            const bool restore = command == VQCommand::kMaximizeBrowser && action->isChecked();
            button->setText(vq::UiText(restore ? IDS_CMD_RESTORE_BROWSER : label));
        };
        relabel();
        QObject::connect(action, &QAction::changed, button, relabel);
    }
    // Vertically expanding, so a button fills the panel's height.
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    return button; // its form is the panel's (large or compact)
}

} // namespace

CVQRibbonBar::CVQRibbonBar(CVQCommandSet& commands, CVQProjectHost& host, CVQFrame& frame,
                           QWidget* parent)
    : QWidget(parent), m_commands(commands), m_host(host), m_frame(frame),
      m_mainButton(new CVQMenuButton(this)), m_tabs(new QTabBar(this)),
      m_pages(new QStackedWidget(this)) {
    setObjectName(QStringLiteral("Ribbon"));
    BuildMainMenu();
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    // The order must match the pages added below, since a tab index is the page index. It must
    // also match the key tips' table letters (Home, Advanced, Download).
    const int categories[] = {IDS_RIBBON_HOME, IDS_RIBBON_ADVANCED, IDS_RIBBON_DOWNLOAD};
    for (int id : categories)
        m_tabs->addTab(vq::UiText(id));
    m_pages->addWidget(HomePage());
    m_pages->addWidget(AdvancedPage());
    m_pages->addWidget(DownloadPage());
    m_pages->setFrameShape(QFrame::StyledPanel);
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
    // A click on the shown category of a minimized ribbon opens it again.
    connect(m_tabs, &QTabBar::tabBarClicked, this, [this] {
        if (IsMinimized())
            m_pages->show();
    });

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(m_mainButton);
    top->addWidget(m_tabs);
    top->addStretch();
    CVQMenuButton* theme = vq::ThemeButton(m_commands, this);
    top->addWidget(theme);
    auto* language = new CVQMenuButton(this); // the caption bar's "Language" menu
    language->setDefaultAction(m_commands.Action(VQCommand::kLanguage));
    language->setPopupMode(QToolButton::InstantPopup);
    language->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    language->setAutoRaise(true);
    top->addWidget(language);
    // This order is the order in which the key tips give these buttons letters.
    m_captionButtons = {theme, language};
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addWidget(m_pages);
    // ProjectChanged uses m_speed and m_fields, which DownloadPage has just made.
    ProjectChanged();
    // Made last: the key tips read the main button, tabs and pages through this object each time
    // they show.
    m_keyTips = new CVQKeyTips(*this);
}

void CVQRibbonBar::BuildMainMenu() {
    m_mainButton->setText(vq::UiText(IDS_RIBBON_MAIN_BUTTON));
    m_mainButton->setToolTip(vq::UiText(IDS_RIBBON_MAIN_BUTTON_TIP));
    m_mainButton->setIcon(QIcon::fromTheme(QStringLiteral("application-menu"),
                                           QIcon::fromTheme(QStringLiteral("open-menu"))));
    m_mainButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_mainButton->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(m_mainButton);
    auto add = [&](VQCommand command) { menu->addAction(m_commands.Action(command)); };
    for (VQCommand command : {VQCommand::kNew, VQCommand::kOpen, VQCommand::kSave,
                              VQCommand::kSaveAs, VQCommand::kExport})
        add(command);
    QMenu* print = menu->addMenu(vq::UiText(IDS_MENU_PRINT));
    for (VQCommand command : {VQCommand::kPrintSite, VQCommand::kPrintPage, VQCommand::kPrintFolder,
                              VQCommand::kPrintTree, VQCommand::kPageSetup})
        print->addAction(m_commands.Action(command));
    add(VQCommand::kClose);
    add(VQCommand::kDeleteProject);
    menu->addSeparator();
    QMenu* recent = menu->addMenu(vq::UiText(IDS_MENU_RECENT));
    // The recent list is rebuilt each time the menu opens, and each entry keeps its own copy of
    // the path.
    connect(recent, &QMenu::aboutToShow, this, [this, recent] {
        recent->clear();
        for (const QString& path : m_frame.RecentProjects())
            recent->addAction(path, this, [this, path] { m_frame.OpenProject(path); });
    });
    menu->addSeparator();
    add(VQCommand::kOptions);
    add(VQCommand::kExit);
    // Together with InstantPopup, a click opens this menu, and ButtonMenu finds it for the key
    // tips.
    m_mainButton->setMenu(menu);
}

CVQRibbonPanel* CVQRibbonBar::Panel(const QString& caption, QWidget* content) {
    return new CVQRibbonPanel(caption, content, this);
}

CVQRibbonPanel* CVQRibbonBar::ButtonPanel(int captionId,
                                          std::initializer_list<VQCommand> commands) {
    std::vector<QToolButton*> buttons;
    for (VQCommand command : commands) {
        QToolButton* button = CommandButton(command, m_commands.Action(command), this);
        // CommandButton made the Start button a CVQMenuButton, so its types menu also gets a key
        // tip of its own. MenuButtonPopup splits the button into the command and a menu arrow.
        if (command == VQCommand::kStart) {
            auto* types = new QMenu(button);
            for (VQCommand type :
                 {VQCommand::kStartNew, VQCommand::kContinue, VQCommand::kSelectedOnly,
                  VQCommand::kFailedOnly, VQCommand::kIncompleteOnly})
                types->addAction(m_commands.Action(type));
            button->setMenu(types);
            button->setPopupMode(QToolButton::MenuButtonPopup);
        }
        buttons.push_back(button);
    }
    // The buttons are handed to the panel in the order the commands were given.
    return new CVQRibbonPanel(vq::UiText(captionId), buttons, this);
}

namespace {

QWidget* Row(QWidget* parent, std::initializer_list<CVQRibbonPanel*> panels) {
    return new CVQRibbonPage(std::vector<CVQRibbonPanel*>(panels), parent);
}

} // namespace

QWidget* CVQRibbonBar::HomePage() {
    using C = VQCommand;
    return Row(this,
               {ButtonPanel(IDS_PANEL_PROJECT,
                            {C::kNew, C::kOpen, C::kExport, C::kDeleteProject, C::kSettings}),
                ButtonPanel(IDS_PANEL_DOWNLOAD, {C::kStart, C::kStop, C::kPause, C::kPreview}),
                ButtonPanel(IDS_PANEL_BROWSE, {C::kBrowseFiles, C::kFind, C::kNodeProperties}),
                ButtonPanel(IDS_PANEL_TOOLS, {C::kOptions, C::kSchedule, C::kConvert, C::kReport}),
                ButtonPanel(IDS_PANEL_HELP, {C::kHelpTopics, C::kTip, C::kCheckVersion})});
}

QWidget* CVQRibbonBar::AdvancedPage() {
    using C = VQCommand;
    // Both Home and Advanced carry a panel under the Download caption.
    return Row(this, {ButtonPanel(IDS_PANEL_CLIPBOARD, {C::kPaste, C::kCut, C::kCopy}),
                      ButtonPanel(IDS_PANEL_DOWNLOAD, {C::kAddUrlFilter, C::kSelectForDownload,
                                                       C::kDownloadBranch, C::kConvertBranch}),
                      ButtonPanel(IDS_PANEL_CONTENTS, {C::kAddFolder, C::kAddLink, C::kDeleteNode}),
                      ButtonPanel(IDS_PANEL_VIEW, {C::kMaximizeBrowser, C::kPaneProjects,
                                                   C::kPaneContents, C::kPaneLog})});
}

QWidget* CVQRibbonBar::DownloadPage() {
    // A stretch follows the widgets, so the column's widgets sit at its top.
    auto column = [this](std::initializer_list<QWidget*> widgets) {
        auto* box = new QWidget(this);
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        for (QWidget* widget : widgets)
            layout->addWidget(widget);
        layout->addStretch();
        return box;
    };
    auto field = [this](VQRibbonField which, int captionId,
                        std::optional<VQRibbonSwitch> onOff = std::nullopt) {
        // Each field is kept in m_fields so that ProjectChanged can refresh it.
        auto* edit = new CVQRibbonField(m_host, which, captionId, onOff, this);
        m_fields.push_back(edit);
        return edit;
    };
    m_speed = new QSlider(Qt::Horizontal, this);
    // The top step, kFullSpeedStep, stands for full speed, as the tooltip below shows.
    m_speed->setRange(1, vq::kFullSpeedStep);
    m_speed->setValue(10);
    m_speed->setToolTip(vq::UiText(IDS_RIBBON_SPEED));
    connect(m_speed, &QSlider::valueChanged, this, [this](int step) {
        // The step is applied to the open project's run, if any; with none open, only the tooltip
        // changes.
        if (CVQDoc* doc = m_host.Doc())
            vq::SetSpeedStep(doc->Run(), step);
        m_speed->setToolTip(
            vq::UiText(step == vq::kFullSpeedStep ? IDS_SPEED_FULL : IDS_RIBBON_SPEED));
    });
    auto* speedLabel = new QLabel(vq::UiText(IDS_RIBBON_SPEED), this);
    // A mnemonic in the label's text, if there is one, moves focus to the slider.
    speedLabel->setBuddy(m_speed);
    return Row(
        this,
        {Panel(vq::UiText(IDS_PANEL_SPEED),
               column({field(VQRibbonField::kThreads, IDS_RIBBON_THREADS), speedLabel, m_speed})),
         Panel(vq::UiText(IDS_PANEL_LEVELS),
               column({field(VQRibbonField::kSiteLevels, IDS_RIBBON_SITE_LEVEL,
                             VQRibbonSwitch::kSiteLevels),
                       field(VQRibbonField::kOffsiteLevels, IDS_RIBBON_OFFSITE_LEVEL,
                             VQRibbonSwitch::kOffsiteLevels)})),
         Panel(vq::UiText(IDS_PANEL_CONNECTION),
               column({field(VQRibbonField::kTimeout, IDS_RIBBON_TIMEOUT),
                       field(VQRibbonField::kRetries, IDS_RIBBON_RETRIES),
                       field(VQRibbonField::kPause, IDS_RIBBON_PAUSE)}))});
}

void CVQRibbonBar::ProjectChanged() {
    for (CVQRibbonField* field : m_fields)
        field->Refresh();
    // The slider is usable only while a project is open.
    m_speed->setEnabled(m_host.IsOpen());
    // The window's choice holds for the project opened.
    if (CVQDoc* doc = m_host.Doc())
        vq::SetSpeedStep(doc->Run(), m_speed->value());
}

void CVQRibbonBar::SetMinimized(bool minimized) {
    // Only the pages hide; the tab bar stays, and a tab click or ShowCategory shows them again.
    m_pages->setVisible(!minimized);
}

QWidget* CVQRibbonBar::CurrentPage() const {
    return m_pages->currentWidget();
}

void CVQRibbonBar::ShowCategory(int index) {
    m_tabs->setCurrentIndex(index);
    // Showing the pages again lets the commands row that follows a category's key tip be seen.
    if (IsMinimized())
        m_pages->show();
}

bool CVQRibbonBar::IsMinimized() const {
    return m_pages->isHidden();
}

int CVQRibbonBar::NeededWidth() const {
    int widest = 0;
    // Every page is a CVQRibbonPage through Row; any other widget would be skipped.
    for (int i = 0; i < m_pages->count(); ++i)
        if (auto* page = qobject_cast<CVQRibbonPage*>(m_pages->widget(i)))
            widest = std::max(widest, page->CompactWidth());
    // The frame of the pages and the ribbon's own margins.
    const int frame = 2 * m_pages->frameWidth() + layout()->contentsMargins().left() +
                      layout()->contentsMargins().right();
    return widest + frame;
}

int CVQRibbonBar::SpeedLevel() const {
    // The slider's value, even while it is disabled with no project open.
    return m_speed->value();
}
