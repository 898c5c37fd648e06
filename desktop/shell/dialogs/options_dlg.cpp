// The Options dialog.
#include "desktop/shell/dialogs/options_dlg.h"

#include "core/net/dial_up.h"
#include "core/resources/string_ids.h"
#include "desktop/shell/accessible_names.h"
#include "desktop/shell/dialogs/dialog_buttons.h"
#include "desktop/shell/dialogs/form_fields.h"
#include "desktop/shell/language/language_list_widget.h"
#include "desktop/shell/skin/theme_page.h"
#include "desktop/shell/tray_icon.h"
#include "desktop/shell/tree_font.h"
#include "desktop/shell/ui_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A check box with its caption taken from the UI text and its first state set.
QCheckBox* Box(int textId, bool checked, QWidget* parent) {
    auto* box = new QCheckBox(vq::UiText(textId), parent);
    box->setChecked(checked);
    return box;
}

// Stacks the widgets vertically inside a titled group box; the group's layout takes them over as
// children.
QGroupBox* Group(int titleId, std::initializer_list<QWidget*> widgets, QWidget* parent) {
    auto* group = new QGroupBox(vq::UiText(titleId), parent);
    auto* layout = new QVBoxLayout(group);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    return group;
}

// Lays the widgets out in a row with no margins. The trailing stretch keeps them at natural width
// and to the left rather than spread across the page.
QWidget* Line(std::initializer_list<QWidget*> widgets, QWidget* parent) {
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    layout->addStretch();
    return line;
}

// Stacks the groups of a page. The trailing stretch pushes them to the top when the page is taller
// than its content.
QWidget* Page(std::initializer_list<QWidget*> groups, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    for (QWidget* group : groups)
        layout->addWidget(group);
    layout->addStretch();
    return page;
}

} // namespace

// m_options is the dialog's own copy, and edits are collected into it only by accept. The titles,
// the order of the addWidget calls and VQPage must agree. A row of the list is fed straight to
// setCurrentIndex, and HelpWindow casts the stack's index to VQPage.
CVQOptionsDlg::CVQOptionsDlg(const CVQProgramOptions& options, CVQRas& ras, QWidget* parent)
    : QDialog(parent), m_options(options), m_ras(ras), m_pageList(new QListWidget(this)),
      m_pages(new QStackedWidget(this)) {
    setWindowTitle(vq::UiText(IDS_OPT_TITLE));
    const int titles[] = {IDS_OPT_PAGE_GENERAL, IDS_OPT_PAGE_CONNECTION, IDS_OPT_PAGE_LANGUAGE,
                          IDS_OPT_PAGE_THEME, IDS_OPT_PAGE_ADVANCED};
    for (int id : titles)
        m_pageList->addItem(vq::UiText(id));
    // The list is fitted to its widest title plus 24 pixels, so the pages get the rest of the
    // width.
    m_pageList->setFixedWidth(m_pageList->sizeHintForColumn(0) + 24);
    vq::NameControl(m_pageList, vq::UiText(IDS_PAGES));
    m_pages->addWidget(GeneralPage());
    m_pages->addWidget(ConnectionPage());
    m_pages->addWidget(LanguagePage());
    m_pages->addWidget(ThemePage());
    m_pages->addWidget(AdvancedPage());
    // The connection is made before ShowPage, so selecting the first row also shows its page.
    connect(m_pageList, &QListWidget::currentRowChanged, m_pages, &QStackedWidget::setCurrentIndex);

    // HelpWindow is asked at click time, so Help follows the page and tab on show.
    QDialogButtonBox* buttons = vq::OkCancelHelpButtons(this, [this] { return HelpWindow(); });

    auto* body = new QHBoxLayout;
    body->addWidget(m_pageList);
    body->addWidget(m_pages, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addWidget(buttons);
    ShowPage(VQPage::kGeneral);
    // UpdateEnabled touches controls on the General and Connection pages, so it can only run once
    // every page has been built.
    UpdateEnabled();
}

QWidget* CVQOptionsDlg::GeneralPage() {
    const CVQProgramOptions& o = m_options;
    m_autoLoad = Box(IDS_OPT_AUTOLOAD, o.autoLoad, this);
    m_autoSave = Box(IDS_OPT_AUTOSAVE, o.autoSave, this);
    m_autoSaveTime = Box(IDS_OPT_AUTOSAVE_TIME, o.autoSaveTime, this);
    m_autoSaveValue = new QSpinBox(this);
    m_autoSaveValue->setRange(1, 999);
    // Values below 1 are shown as 1; the box allows 1 to 999 minutes.
    m_autoSaveValue->setValue(std::max(o.autoSaveValue, 1));
    // Only bit 0 of wizards belongs to this box; Collect keeps the other bits as they were.
    m_useWizard = Box(IDS_OPT_USE_WIZARD, (o.wizards & 1) != 0, this);
    m_useTemplate = Box(IDS_OPT_USE_TEMPLATE, o.useTemplFile, this);
    m_template = new QComboBox(this);
    m_template->setEditable(true);
    m_template->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The template in use comes first; the list holds ten.
    QStringList templates = vq::ToQStringList(o.templateFileList);
    // Removing the file in use and then prepending it keeps it from being listed twice. For
    // example, the list {a, b, c} with b in use becomes {b, a, c}. An empty templFile removes any
    // empty entries and prepends nothing.
    templates.removeAll(QString::fromStdString(o.templFile));
    if (!o.templFile.empty())
        templates.prepend(QString::fromStdString(o.templFile));
    // Only the first kHistoryEntries names are offered, with the file in use counted among them.
    m_template->addItems(templates.mid(0, static_cast<int>(CVQProgramOptions::kHistoryEntries)));
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    connect(browse, &QPushButton::clicked, this, [this] {
        // The file dialog starts from the field's text. Cancel returns an empty path, so the field
        // keeps what it had.
        const QString path = QFileDialog::getOpenFileName(this, vq::UiText(IDS_OPEN_TEMPLATE_TITLE),
                                                          m_template->currentText(),
                                                          vq::UiText(IDS_OPT_TEMPLATE_FILTER));
        if (!path.isEmpty())
            m_template->setCurrentText(path);
    });
    m_showWelcome = Box(IDS_OPT_SHOW_WELCOME, o.showWelcome != 0, this);
    m_showFirstPage = Box(IDS_OPT_SHOW_FIRST_PAGE, o.showFirstPage != 0, this);
    m_checkUpdates = Box(IDS_OPT_CHECK_UPDATES, o.checkUpdates != 0, this);
    m_checkInterval = new QComboBox(this);
    m_checkInterval->addItems(
        {vq::UiText(IDS_OPT_DAILY), vq::UiText(IDS_OPT_WEEKLY), vq::UiText(IDS_OPT_MONTHLY)});
    // A stored interval out of range is pinned to the nearest entry; for example, 5 shows Monthly.
    m_checkInterval->setCurrentIndex(std::clamp(o.checkInterval, 0, 2));
    // These three boxes switch the fields beside them. Their toggles re-run UpdateEnabled, which
    // enables or disables those fields.
    for (QCheckBox* box : {m_autoSaveTime, m_useTemplate, m_checkUpdates})
        connect(box, &QCheckBox::toggled, this, &CVQOptionsDlg::UpdateEnabled);
    // Each box switches the field beside it, and names it.
    vq::NameControl(m_autoSaveValue, m_autoSaveTime->text());
    vq::NameControl(m_template, m_useTemplate->text());
    vq::NameControl(m_checkInterval, m_checkUpdates->text());
    return Page(
        {Group(IDS_OPT_CONVENIENCE,
               {m_autoLoad, m_autoSave,
                Line({m_autoSaveTime, m_autoSaveValue, new QLabel(vq::UiText(IDS_OPT_MINUTES))},
                     this)},
               this),
         Group(IDS_OPT_WIZARDS, {m_useWizard}, this),
         Group(IDS_OPT_DEFAULT_TEMPLATE, {m_useTemplate, Line({m_template, browse}, this)}, this),
         Group(IDS_OPT_SHOW_PAGES, {m_showWelcome, m_showFirstPage}, this),
         Group(IDS_OPT_VERSION_CHECK, {m_checkUpdates, m_checkInterval}, this)},
        this);
}

QWidget* CVQOptionsDlg::ConnectionPage() {
    const CVQProgramOptions& o = m_options;
    const int kinds[] = {IDS_OPT_CONN_DIRECT, IDS_OPT_CONN_DIALUP, IDS_OPT_CONN_SYSTEM};
    // Button i stands for connType i. CVQRas::kDialUp is used below as the dial-up button's index,
    // so it must match that button's place in kinds.
    for (int i = 0; i < 3; ++i) {
        m_connKinds[i] = new QRadioButton(vq::UiText(kinds[i]), this);
        // A connType outside 0..2 leaves all three unchecked; Collect then keeps the stored
        // connType.
        m_connKinds[i]->setChecked(o.connType == i);
        connect(m_connKinds[i], &QRadioButton::toggled, this, &CVQOptionsDlg::UpdateEnabled);
    }
    // Without dial-up support the button is greyed out. If it was the stored choice, it still
    // shows as checked.
    m_connKinds[CVQRas::kDialUp]->setEnabled(m_ras.IsAvailable());
    m_rasEntry = new QComboBox(this);
    m_rasEntry->setEditable(true);
    std::vector<std::string> entries;
    // Entries are listed only when enumeration succeeds. The stored entry is set as text either
    // way, so it shows even when it is not in the list.
    if (m_ras.IsAvailable() && m_ras.EnumEntries(entries))
        m_rasEntry->addItems(vq::ToQStringList(entries));
    m_rasEntry->setCurrentText(QString::fromStdString(o.rasEntry));
    m_rasUser = vq::TextField(o.rasUserId, this);
    m_rasPassword = vq::TextField(o.rasUserPsw, this, true);
    auto* dialUp = new QGroupBox(vq::UiText(IDS_OPT_DIALUP_SETTINGS), this);
    auto* dialForm = new QFormLayout(dialUp);
    dialForm->addRow(vq::UiText(IDS_OPT_CONNECTION), m_rasEntry);
    dialForm->addRow(vq::UiText(IDS_OPT_USER_ID), m_rasUser);
    dialForm->addRow(vq::UiText(IDS_OPT_PASSWORD), m_rasPassword);
    QWidget* kindPage =
        Page({Group(IDS_OPT_CONNECT_KIND, {m_connKinds[0], m_connKinds[1], m_connKinds[2]}, this),
              dialUp},
             this);
    // The notice is added as the last row of the dial-up form, below its three fields.
    if (!m_ras.IsAvailable())
        dialForm->addRow(new QLabel(vq::UiText(IDS_OPT_NO_DIALUP), dialUp));

    m_useProxy = Box(IDS_OPT_USE_PROXY, o.useProxy, this);
    connect(m_useProxy, &QCheckBox::toggled, this, &CVQOptionsDlg::UpdateEnabled);
    m_proxyAddress = vq::TextField(o.proxyAddress, this);
    // Stored ports pass through PortField, which pins them to 1..65535.
    m_proxyPort = vq::PortField(o.proxyPort, this);
    m_ftpProxyAddress = vq::TextField(o.ftpProxyAddress, this);
    m_ftpProxyPort = vq::PortField(o.ftpProxyPort, this);
    m_proxyUser = vq::TextField(o.proxyUserId, this);
    m_proxyPassword = vq::TextField(o.proxyPassword, this, true);
    auto* servers = new QWidget(this);
    auto* serverForm = new QFormLayout(servers);
    serverForm->addRow(vq::UiText(IDS_OPT_HTTP_PROXY),
                       vq::AddressAndPort(m_proxyAddress, m_proxyPort, IDS_OPT_HTTP_PROXY, this));
    serverForm->addRow(
        vq::UiText(IDS_OPT_FTP_PROXY),
        vq::AddressAndPort(m_ftpProxyAddress, m_ftpProxyPort, IDS_OPT_FTP_PROXY, this));
    auto* authentication = new QGroupBox(vq::UiText(IDS_OPT_AUTHENTICATION), this);
    auto* authForm = new QFormLayout(authentication);
    authForm->addRow(vq::UiText(IDS_OPT_USER_ID), m_proxyUser);
    authForm->addRow(vq::UiText(IDS_OPT_PASSWORD), m_proxyPassword);
    QWidget* proxyPage = Page({m_useProxy, servers, authentication}, this);

    // Tab 0 holds the connection kind and dial-up settings, and tab 1 holds the proxy. HelpWindow
    // relies on index 0 being the first.
    m_connectionTabs = new QTabWidget(this);
    vq::NameControl(m_connectionTabs, vq::UiText(IDS_OPT_PAGE_CONNECTION));
    m_connectionTabs->addTab(kindPage, vq::UiText(IDS_OPT_PAGE_CONNECTION));
    m_connectionTabs->addTab(proxyPage, vq::UiText(IDS_OPT_PROXY_SERVER));
    return m_connectionTabs;
}

QWidget* CVQOptionsDlg::LanguagePage() {
    // The list opens on the language stored in the dialog's copy of the options.
    m_language = new CVQLanguageListWidget(m_options.useLngFile, m_options.lngFile, this);
    return Page({Group(IDS_OPT_CHOOSE_LANGUAGE, {m_language}, this)}, this);
}

QWidget* CVQOptionsDlg::ThemePage() {
    // The theme page reads the copy here, and Collect later asks it to write its own fields back.
    m_themePage = new CVQThemePage(m_options, this);
    return m_themePage;
}

QWidget* CVQOptionsDlg::AdvancedPage() {
    const CVQProgramOptions& o = m_options;
    m_autoDisconnect = Box(IDS_OPT_AUTO_DISCONNECT, o.autoDisconn, this);
    m_autoShutdown = Box(IDS_OPT_AUTO_SHUTDOWN, o.autoShutdown, this);
    m_useCache = Box(IDS_OPT_USE_CACHE, o.useCache, this);
    m_redirect = Box(IDS_OPT_REDIRECT, o.redirect, this);
    m_remUrl = Box(IDS_OPT_REM_URL, o.remUrl, this);
    m_remBrowser = Box(IDS_OPT_REM_BROWSER, o.remBrowserUrl, this);
    m_remFind = Box(IDS_OPT_REM_FIND, o.remFind, this);
    m_remTemplates = Box(IDS_OPT_REM_TEMPLATES, o.remTemplateFileNames, this);
    // "Clear" empties its list at once; Cancel does not bring it back.
    auto clear = [this](QCheckBox* box, std::vector<std::string> CVQProgramOptions::*list) {
        auto* button = new QPushButton(vq::UiText(IDS_OPT_CLEAR), this);
        // Four buttons say "Clear": a screen reader tells them apart by the list each one empties.
        button->setAccessibleDescription(vq::SpokenCaption(box->text()));
        box->setMinimumWidth(160); // the four buttons in one column
        connect(button, &QPushButton::clicked, this, [this, list] {
            (m_options.*list).clear();
            // Emptying the template list also empties the template box on the General page, so it
            // no longer offers the names just removed.
            if (list == &CVQProgramOptions::templateFileList)
                m_template->clear();
        });
        return Line({box, button}, this);
    };
    auto* font = new QPushButton(vq::UiText(IDS_OPT_CHANGE_FONT), this);
    connect(font, &QPushButton::clicked, this, &CVQOptionsDlg::ChangeFont);
    m_useTray = Box(IDS_OPT_USE_TRAY, o.useTray, this);
    // Without a tray the box is greyed out. Its reason is given twice: as a tooltip here, and as a
    // label in the group below.
    if (!CVQTrayIcon::Available()) {
        m_useTray->setEnabled(false);
        m_useTray->setToolTip(vq::UiText(IDS_NO_TRAY));
    }
    m_backup = Box(IDS_OPT_BACKUP, o.backupProject, this);
    // isEnabled() reflects the check just above and decides whether the extra label goes into the
    // group.
    QWidget* other = m_useTray->isEnabled()
                         ? Group(IDS_OPT_OTHER, {m_useTray, m_backup}, this)
                         : Group(IDS_OPT_OTHER,
                                 {m_useTray, new QLabel(vq::UiText(IDS_NO_TRAY)), m_backup}, this);
    return Page({Group(IDS_OPT_AUTOMATION, {m_autoDisconnect, m_autoShutdown}, this),
                 Group(IDS_OPT_DOWNLOAD_OPTIONS, {m_useCache, m_redirect}, this),
                 Group(IDS_OPT_REMEMBER,
                       {clear(m_remUrl, &CVQProgramOptions::urlList),
                        clear(m_remBrowser, &CVQProgramOptions::browserUrlList),
                        clear(m_remFind, &CVQProgramOptions::findList),
                        clear(m_remTemplates, &CVQProgramOptions::templateFileList)},
                       this),
                 Group(IDS_OPT_CONTENTS_TREE, {font}, this), other},
                this);
}

void CVQOptionsDlg::ChangeFont() {
    bool ok = false;
    // The font dialog starts from the current contents-tree font and offers only scalable fonts.
    // Cancel leaves ok false and changes nothing.
    const QFont chosen =
        QFontDialog::getFont(&ok, vq::TreeFont(m_options), this, vq::UiText(IDS_OPT_CHANGE_FONT),
                             QFontDialog::ScalableFonts);
    if (!ok)
        return;
    // toStdString yields UTF-8, so the cut at kMaxFontName counts bytes, not characters.
    m_options.fontName = chosen.family().toStdString().substr(0, CVQProgramOptions::kMaxFontName);
    // The height is stored as a negative pixel size; for example, a 16-pixel font stores -16.
    m_options.fontHeight = -QFontInfo(chosen).pixelSize();
    // Only bold or normal are kept: any bold weight is stored as 700, and any other weight as 400.
    m_options.fontWeight = chosen.bold() ? 700 : 400;
}

// Runs once at construction and again on each toggle of a switching box or radio button. Each
// dependent field is set from its switch's current state.
void CVQOptionsDlg::UpdateEnabled() {
    m_autoSaveValue->setEnabled(m_autoSaveTime->isChecked());
    m_template->setEnabled(m_useTemplate->isChecked());
    m_checkInterval->setEnabled(m_checkUpdates->isChecked());
    // The dial-up fields follow whether the dial-up button is checked, even when that button
    // itself is greyed out.
    const bool dialUp = m_connKinds[CVQRas::kDialUp]->isChecked();
    for (QWidget* widget : {static_cast<QWidget*>(m_rasEntry), static_cast<QWidget*>(m_rasUser),
                            static_cast<QWidget*>(m_rasPassword)})
        widget->setEnabled(dialUp);
    const bool proxy = m_useProxy->isChecked();
    for (QWidget* widget :
         {static_cast<QWidget*>(m_proxyAddress), static_cast<QWidget*>(m_proxyPort),
          static_cast<QWidget*>(m_ftpProxyAddress), static_cast<QWidget*>(m_ftpProxyPort),
          static_cast<QWidget*>(m_proxyUser), static_cast<QWidget*>(m_proxyPassword)})
        widget->setEnabled(proxy);
}

void CVQOptionsDlg::ShowPage(VQPage page) {
    // Setting the row shows the page through the currentRowChanged connection made in the
    // constructor.
    m_pageList->setCurrentRow(static_cast<int>(page));
}

VQHelpWindow CVQOptionsDlg::HelpWindow() const {
    // The stack's index is cast to VQPage, so the page order must match the enum. An index of -1,
    // with no page shown, falls through to the general options topic.
    switch (static_cast<VQPage>(m_pages->currentIndex())) {
    case VQPage::kGeneral:
        return VQHelpWindow::kOptionsGeneral;
    case VQPage::kConnection:
        // Tab 0, the connection kind, gives the dial-up topic; any other tab gives the proxy
        // topic.
        return m_connectionTabs->currentIndex() == 0 ? VQHelpWindow::kOptionsDialUp
                                                     : VQHelpWindow::kOptionsProxy;
    case VQPage::kLanguage:
        return VQHelpWindow::kOptionsLanguage;
    case VQPage::kTheme:
        return VQHelpWindow::kOptionsTheme;
    case VQPage::kAdvanced:
        return VQHelpWindow::kOptionsAdvanced;
    }
    return VQHelpWindow::kProgramOptions;
}

CVQProgramOptions CVQOptionsDlg::Options() const {
    // The copy lets Options be called while the dialog is open without changing m_options. Only
    // accept writes into m_options itself.
    CVQProgramOptions options = m_options;
    Collect(options);
    return options;
}

void CVQOptionsDlg::accept() {
    // The controls' values go into m_options before the dialog closes, so m_options holds the
    // edits once OK is pressed.
    Collect(m_options);
    QDialog::accept();
}

void CVQOptionsDlg::Collect(CVQProgramOptions& o) const {
    o.autoLoad = m_autoLoad->isChecked();
    o.autoSave = m_autoSave->isChecked();
    o.autoSaveTime = m_autoSaveTime->isChecked();
    o.autoSaveValue = m_autoSaveValue->value();
    // Only bit 0 is set or cleared. For example, wizards 6 becomes 7 when checked, and 7 becomes 6
    // when unchecked.
    o.wizards = m_useWizard->isChecked() ? (o.wizards | 1) : (o.wizards & ~1);
    o.useTemplFile = m_useTemplate->isChecked();
    o.templFile = m_template->currentText().toStdString();
    o.showWelcome = m_showWelcome->isChecked() ? 1 : 0;
    o.showFirstPage = m_showFirstPage->isChecked() ? 1 : 0;
    o.checkUpdates = m_checkUpdates->isChecked() ? 1 : 0;
    // The index is 0, 1 or 2 for daily, weekly or monthly.
    o.checkInterval = m_checkInterval->currentIndex();
    // If no button is checked, o.connType keeps the value it had.
    for (int i = 0; i < 3; ++i)
        if (m_connKinds[i]->isChecked())
            o.connType = i;
    o.rasEntry = m_rasEntry->currentText().toStdString();
    o.rasUserId = m_rasUser->text().toStdString();
    o.rasUserPsw = m_rasPassword->text().toStdString();
    o.useProxy = m_useProxy->isChecked();
    // The proxy addresses are trimmed of blanks. The user names and passwords are stored exactly
    // as typed.
    o.proxyAddress = m_proxyAddress->text().trimmed().toStdString();
    o.proxyPort = m_proxyPort->value();
    o.ftpProxyAddress = m_ftpProxyAddress->text().trimmed().toStdString();
    o.ftpProxyPort = m_ftpProxyPort->value();
    o.proxyUserId = m_proxyUser->text().toStdString();
    o.proxyPassword = m_proxyPassword->text().toStdString();
    // The theme page writes its own fields into the same options.
    m_themePage->Collect(o);
    o.useLngFile = m_language->UseLngFile();
    // LngFile is empty when English is chosen.
    o.lngFile = m_language->LngFile();
    o.autoDisconn = m_autoDisconnect->isChecked();
    o.autoShutdown = m_autoShutdown->isChecked();
    o.useCache = m_useCache->isChecked();
    o.redirect = m_redirect->isChecked();
    o.remUrl = m_remUrl->isChecked();
    o.remBrowserUrl = m_remBrowser->isChecked();
    o.remFind = m_remFind->isChecked();
    o.remTemplateFileNames = m_remTemplates->isChecked();
    o.useTray = m_useTray->isChecked();
    o.backupProject = m_backup->isChecked();
}
