// The project settings dialog: its pages, the bindings of their fields and OK's checks.
#include "desktop/shell/settings/project_settings_dlg.h"

#include "core/engine/url_filter_count.h"
#include "core/project/agent_id.h"
#include "core/project/program_options.h"
#include "core/project/project_template.h"
#include "core/resources/string_ids.h"
#include "core/resources/string_table.h"
#include "desktop/shell/accessible_names.h"
#include "desktop/shell/export/export_commands.h"
#include "desktop/shell/help_launcher.h"
#include "desktop/shell/import/import_dlg.h"
#include "desktop/shell/message_box.h"
#include "desktop/shell/settings/file_ext_page.h"
#include "desktop/shell/settings/privacy_page.h"
#include "desktop/shell/settings/url_filter_list.h"
#include "desktop/shell/ui_text.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

using S = CVQPrjSettings;
using Item = CVQSettingsForm::VQChoiceItem;

// The trailing stretch keeps the parts packed at the top of a tall page.
QWidget* Page(std::initializer_list<QWidget*> parts, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    for (QWidget* part : parts)
        layout->addWidget(part);
    layout->addStretch();
    return page;
}

// setLayout gives the group box ownership of the layout, so the layout must not already belong to
// another widget.
QGroupBox* Group(int titleId, QLayout* content, QWidget* parent) {
    auto* group = new QGroupBox(vq::UiText(titleId), parent);
    group->setLayout(content);
    return group;
}

// A label id of 0 adds the widget as a row of its own, spanning both columns. For example, {0,
// flag} gives a checkbox-only row, while {IDS_PS_THREADS, field} gives a labelled row.
QFormLayout* Form(std::initializer_list<std::pair<int, QWidget*>> rows) {
    auto* form = new QFormLayout;
    for (const auto& [labelId, widget] : rows) {
        if (labelId)
            form->addRow(vq::UiText(labelId), widget);
        else
            form->addRow(widget);
    }
    return form;
}

QVBoxLayout* Column(std::initializer_list<QWidget*> widgets) {
    auto* column = new QVBoxLayout;
    for (QWidget* widget : widgets)
        column->addWidget(widget);
    return column;
}

// Zero margins let a row of widgets line up with single fields in the same form.
QWidget* Line(std::initializer_list<QWidget*> widgets, QWidget* parent) {
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    return line;
}

QLabel* Unit(int id, QWidget* parent) {
    return new QLabel(vq::UiText(id), parent);
}

// The "File Types" boxes of a group mask (VQ_FILE_TYPES, VQ_FILETYPEMASK).
std::vector<Item> GroupBits() {
    // There is one item per group, in kFileGroupOrder order. Each item is labelled by
    // FileGroupName and carries the group's bit as its value.
    std::vector<Item> bits;
    for (int bit : vq::kFileGroupOrder)
        bits.emplace_back(QString::fromStdString(vq::FileGroupName(bit)), bit);
    return bits;
}

} // namespace

// The order of steps matters. The page builders register every binding in m_form and every pair in
// m_coupled, so m_form.Load must come after them. The list rows and stack pages are added in the
// same order so that a row index, a page index and VQPage agree; ShowPage and HelpWindow rely on
// this.
CVQPrjSettingsDlg::CVQPrjSettingsDlg(const CVQPrjSettings& settings, CVQProgramOptions& options,
                                     QWidget* parent)
    : QDialog(parent), m_settings(settings), m_options(options), m_form(this),
      m_pageList(new QListWidget(this)), m_pages(new QStackedWidget(this)) {
    setWindowTitle(vq::UiText(IDS_PS_TITLE));
    for (int id : {IDS_PS_PAGE_GENERAL, IDS_PS_PAGE_DOWNLOAD, IDS_PS_PAGE_TREE,
                   IDS_PS_PAGE_ADVANCED, IDS_PS_PAGE_REPORT})
        m_pageList->addItem(vq::UiText(id));
    // The list is as wide as its widest page name plus 24 pixels.
    m_pageList->setFixedWidth(m_pageList->sizeHintForColumn(0) + 24);
    vq::NameControl(m_pageList, vq::UiText(IDS_PAGES));
    m_pages->addWidget(GeneralPage());
    m_pages->addWidget(DownloadPage());
    m_pages->addWidget(TreePage());
    m_pages->addWidget(AdvancedPage());
    m_pages->addWidget(ReportPage());
    connect(m_pageList, &QListWidget::currentRowChanged, m_pages, &QStackedWidget::setCurrentIndex);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* setDefault =
        buttons->addButton(vq::UiText(IDS_PS_SET_AS_DEFAULT), QDialogButtonBox::ResetRole);
    setDefault->setObjectName(QStringLiteral("setAsDefault"));
    buttons->addButton(vq::UiText(IDS_BUTTON_OK), QDialogButtonBox::AcceptRole);
    buttons->addButton(vq::UiText(IDS_BUTTON_CANCEL), QDialogButtonBox::RejectRole);
    QPushButton* help = buttons->addButton(vq::UiText(IDS_BUTTON_HELP), QDialogButtonBox::HelpRole);
    connect(setDefault, &QPushButton::clicked, this, &CVQPrjSettingsDlg::SetAsDefault);
    connect(help, &QPushButton::clicked, this, [this] { vq::ShowHelp(HelpWindow()); });
    // The help key clicks the Help button, so both routes go through the same lambda and open the
    // help for the page on show.
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, help,
            &QPushButton::click);
    // The pointer to the virtual QDialog::accept dispatches to this class's accept. OK therefore
    // validates before closing.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* body = new QHBoxLayout;
    body->addWidget(m_pageList);
    body->addWidget(m_pages, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addWidget(buttons);
    m_form.Load(m_settings);
    // Load sets the boxes, but toggled fires only on a change. This loop sets each coupled field
    // for boxes whose state stayed the same.
    for (const auto& [box, field] : m_coupled)
        field->setEnabled(box->isChecked());
    // ShowPage sets the list row, and the currentRowChanged connection then switches the stack.
    ShowPage(VQPage::kGeneral);
}

// Besides the live connection, the pair is recorded so that the constructor can set each field's
// enabled state once after Load.
void CVQPrjSettingsDlg::Couple(QCheckBox* box, QWidget* field) {
    connect(box, &QCheckBox::toggled, field, &QWidget::setEnabled);
    m_coupled.emplace_back(box, field);
}

// --- Pages ----------------------------------------------------------------------------------

QWidget* CVQPrjSettingsDlg::GeneralPage() {
    QLineEdit* title = m_form.Text(&S::title, "VQ_TITLE");
    QLineEdit* folder = m_form.Folder(&S::projectDir, "VQ_PROJECT_DIR");
    vq::NameControl(folder, vq::UiText(IDS_PS_SAVE_DIR)); // the form names the row, not the field
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setToolTip(vq::UiText(IDS_PS_CHOOSE_DIR));
    // The chooser starts at the field's current text. If it is cancelled, the empty result changes
    // nothing. A chosen folder is written with a trailing slash and is also remembered in
    // m_options.lastFilesDir.
    connect(browse, &QPushButton::clicked, this, [this, folder] {
        const QString chosen = QFileDialog::getExistingDirectory(
            this, vq::UiText(IDS_PS_CHOOSE_DIR), folder->text(), QFileDialog::ShowDirsOnly);
        if (chosen.isEmpty())
            return;
        folder->setText(QString::fromStdString(vq::DirectoryWithSlash(chosen.toStdString())));
        m_options.lastFilesDir = chosen.toStdString();
    });
    QWidget* urls = StartUrls();
    auto* auth = Group(IDS_PS_AUTHENTICATION,
                       Form({{IDS_PS_USER_ID, m_form.Text(&S::userId, "VQ_USER_ID")},
                             {IDS_PS_PASSWORD, m_form.Text(&S::password, "VQ_PASSWORD", true)}}),
                       this);
    auto* top = new QWidget(this);
    auto* topForm =
        Form({{IDS_PS_PROJECT_TITLE, title}, {IDS_PS_SAVE_DIR, Line({folder, browse}, this)}});
    topForm->setContentsMargins(0, 0, 0, 0);
    top->setLayout(topForm);
    return Page({top, urls, auth}, this);
}

QWidget* CVQPrjSettingsDlg::StartUrls() {
    // Both radio buttons end up in the same group box, which keeps the single-address and list
    // modes mutually exclusive.
    auto* single = new QRadioButton(vq::UiText(IDS_PS_SINGLE_URL), this);
    single->setObjectName(QStringLiteral("VQ_SINGLE_URL"));
    auto* list = new QRadioButton(vq::UiText(IDS_PS_URL_LIST), this);
    m_url = new QComboBox(this);
    m_url->setObjectName(QStringLiteral("VQ_START_URL"));
    m_url->setEditable(true);
    // NoInsert stops typed text from being added as a combo entry. The entries come only from
    // m_options.urlList.
    m_url->setInsertPolicy(QComboBox::NoInsert);
    m_url->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_url->addItems(vq::ToQStringList(m_options.urlList));
    m_urlList = new QListWidget(this);
    m_urlList->setMaximumHeight(110);
    vq::NameControl(m_urlList, list->text());
    auto* add = new QPushButton(vq::UiText(IDS_PS_ADD), this);
    auto* remove = new QPushButton(vq::UiText(IDS_PS_REMOVE), this);
    connect(add, &QPushButton::clicked, this, &CVQPrjSettingsDlg::AddStartUrl);
    // Deleting the current item removes it from the list; with no current item, this deletes a
    // null pointer and does nothing.
    connect(remove, &QPushButton::clicked, this, [this] { delete m_urlList->currentItem(); });
    // The list and its Add and Remove buttons are usable only in list mode.
    auto enable = [=, this] {
        for (QWidget* widget : std::initializer_list<QWidget*>{m_urlList, add, remove})
            widget->setEnabled(list->isChecked());
    };
    connect(list, &QRadioButton::toggled, this, enable);
    // With one address the field is the first entry of the list.
    connect(m_url, &QComboBox::editTextChanged, this, [this, single](const QString& text) {
        // The list has no first entry to mirror while it is empty.
        if (single->isChecked() && m_urlList->count() > 0)
            m_urlList->item(0)->setText(text);
    });

    // Load picks the mode and shows the first stored address in the combo. It fills the list with
    // every non-empty address.
    m_form.Custom(
        [=, this](const S& s) {
            (s.singleUrl ? single : list)->setChecked(true);
            m_url->setEditText(s.startUrl.empty() ? QString()
                                                  : QString::fromStdString(s.startUrl.front()));
            m_urlList->clear();
            for (const std::string& url : s.startUrl)
                if (!url.empty())
                    m_urlList->addItem(QString::fromStdString(url));
            enable();
        },
        [=, this](S& s, CVQFieldError& error) {
            std::vector<std::string> urls;
            for (int i = 0; i < m_urlList->count(); ++i)
                urls.push_back(m_urlList->item(i)->text().trimmed().toStdString());
            const std::string typed = m_url->currentText().trimmed().toStdString();
            if (single->isChecked()) {
                if (urls.empty())
                    urls.push_back(typed);
                else
                    urls.front() = typed;
            } else if (!typed.empty() && std::find(urls.begin(), urls.end(), typed) == urls.end()) {
                // An address typed and not added yet is meant to be in the list.
                CVQPrjSettings check;
                check.startUrl = urls;
                std::string message;
                if (!check.AddStartUrl(typed, &message)) {
                    error = {QString::fromStdString(message), m_url};
                    return false;
                }
                urls = check.startUrl;
            }
            // The stored list is never empty. If there are no addresses, it holds one empty
            // string, which Load later shows as an empty combo and leaves out of the list.
            if (urls.empty())
                urls.emplace_back();
            s.startUrl = std::move(urls);
            s.singleUrl = single->isChecked() ? 1 : 0;
            return true;
        });

    auto* grid = new QGridLayout;
    grid->addWidget(single, 0, 0, 1, 3);
    grid->addWidget(list, 1, 0, 1, 3);
    grid->addWidget(new QLabel(vq::UiText(IDS_PS_URL), this), 2, 0);
    auto* urlLine = new QHBoxLayout;
    urlLine->addWidget(m_url, 1);
    urlLine->addWidget(vq::MakeImportButton(
        this, [this](const QString& address) { m_url->setEditText(address); }));
    grid->addLayout(urlLine, 2, 1);
    grid->addWidget(add, 2, 2);
    grid->addWidget(m_urlList, 3, 1, 2, 1);
    grid->addWidget(remove, 3, 2, Qt::AlignTop);
    return Group(IDS_PS_START_URLS, grid, this);
}

// A blank address or an exact duplicate is ignored without a message. Any other address is checked
// against the current entries by AddStartUrl on scratch settings, and only an accepted address is
// added to the widget.
void CVQPrjSettingsDlg::AddStartUrl() {
    const QString typed = m_url->currentText().trimmed();
    if (typed.isEmpty() || !m_urlList->findItems(typed, Qt::MatchExactly).isEmpty())
        return;
    CVQPrjSettings check;
    // Clearing first means the check sees only the list's entries, whatever a new CVQPrjSettings
    // starts with.
    check.startUrl.clear();
    for (int i = 0; i < m_urlList->count(); ++i)
        check.startUrl.push_back(m_urlList->item(i)->text().toStdString());
    std::string message;
    if (!check.AddStartUrl(typed.toStdString(), &message)) {
        vq::MessageBox(this, QString::fromStdString(message), QMessageBox::Critical);
        return;
    }
    m_urlList->addItem(typed);
}

QWidget* CVQPrjSettingsDlg::DownloadPage() {
    auto* connection = Group(
        IDS_PS_CONNECTION,
        Form({{IDS_PS_THREADS, m_form.Number(&S::threads, "VQ_THREADS", IDS_PS_THREADS)},
              {IDS_PS_TIMEOUT, m_form.Number(&S::timeout, "VQ_TIMEOUT", IDS_PS_TIMEOUT)},
              {IDS_PS_RETRIES, m_form.Number(&S::retries, "VQ_RETRIES", IDS_PS_RETRIES)},
              {IDS_PS_PAUSE, m_form.Number(&S::downldPause, "VQ_DOWNLDPAUSE", IDS_PS_PAUSE)},
              {IDS_PS_UMETHOD,
               m_form.Choice(&S::uMethod, "VQ_UMETHOD",
                             {{IDS_PS_WHEN_CHANGED, 0}, {IDS_PS_ALWAYS, 1}, {IDS_PS_NEVER, 2}})}}),
        this);
    // Each limit: its box, its figure and the unit the figure is shown in.
    auto* limits = new QGridLayout;
    // Each row pairs a flag member with the field for its figure, which m_form.Size or
    // m_form.Number builds. A unitId of 0 means no unit label, as in the frequency row.
    struct Limit {
        int S::*flag;
        const char* flagKey;
        QLineEdit* value;
        int labelId;
        int unitId;
    };
    const Limit rows[] = {
        {&S::limDs, "VQ_LIM_DS", m_form.Size(&S::maxDs, "VQ_MAX_DS", IDS_PS_MAX_DS), IDS_PS_MAX_DS,
         IDS_PS_UNITS_MB},
        {&S::limFq, "VQ_LIM_FQ", m_form.Number(&S::maxFq, "VQ_MAX_FQ", IDS_PS_MAX_FQ),
         IDS_PS_MAX_FQ, 0},
        {&S::limMaxFs, "VQ_LIM_MAXFS", m_form.Size(&S::maxMaxFs, "VQ_MAX_MAXFS", IDS_PS_MAX_MAXFS),
         IDS_PS_MAX_MAXFS, IDS_PS_UNITS_KB},
        {&S::limMinFs, "VQ_LIM_MINFS", m_form.Size(&S::maxMinFs, "VQ_MAX_MINFS", IDS_PS_MAX_MINFS),
         IDS_PS_MAX_MINFS, IDS_PS_UNITS_KB},
        {&S::limTime, "VQ_LIM_TIME", m_form.Number(&S::maxTime, "VQ_MAX_TIME", IDS_PS_MAX_TIME),
         IDS_PS_MAX_TIME, IDS_PS_UNITS_MIN},
    };
    int row = 0;
    QWidget* previous = nullptr;
    for (const Limit& limit : rows) {
        // The box and its figure share the label id, so the figure's messages name the same limit
        // as the box.
        QCheckBox* box = m_form.Flag(limit.flag, limit.flagKey, limit.labelId);
        // Tab goes from each box to its figure, row by row.
        if (previous)
            setTabOrder(previous, box);
        // Without these calls, Tab would follow creation order. Here every figure field is created
        // in the rows array before any box, so Tab would visit all the figures first.
        setTabOrder(box, limit.value);
        previous = limit.value;
        limits->addWidget(box, row, 0);
        limits->addWidget(limit.value, row, 1);
        if (limit.unitId)
            limits->addWidget(Unit(limit.unitId, this), row, 2);
        // A figure can be edited only while its box is ticked.
        Couple(box, limit.value);
        ++row;
    }
    auto* method = Group(IDS_PS_METHOD,
                         Column({m_form.Choice(&S::downloadMethod, "downloadMethod",
                                               {{IDS_PS_BALANCED, 0}, {IDS_PS_RECURSIVE, 1}})}),
                         this);
    auto* serverRules =
        Group(IDS_PS_ROBOTS_GROUP,
              Form({{0, m_form.Flag(&S::robots, "VQ_ROBOTS", IDS_PS_ROBOTS)},
                    {IDS_PS_HOSTCAP, m_form.Number(&S::hostCap, "VQ_HOSTCAP", IDS_PS_HOSTCAP)},
                    {IDS_PS_RETRYWAIT,
                     m_form.Number(&S::retryWaitMax, "VQ_RETRYWAITMAX", IDS_PS_RETRYWAIT)}}),
              this);
    return Page({connection, Group(IDS_PS_LIMITS, limits, this), serverRules, method}, this);
}

QWidget* CVQPrjSettingsDlg::TreePage() {
    // The count shares the box's label id and is named after the box's text, because its form row
    // has no label of its own.
    QCheckBox* limit = m_form.Flag(&S::trLimitF, "VQ_TR_LIMIT_F", IDS_PS_TR_LIMIT);
    QLineEdit* maxFiles = m_form.Number(&S::trMaxF, "VQ_TR_MAX_F", IDS_PS_TR_LIMIT);
    Couple(limit, maxFiles);
    vq::NameControl(maxFiles, limit->text());
    auto* view =
        Group(IDS_PS_PAGE_TREE,
              Form({{IDS_PS_TR_UPDATE, m_form.Choice(&S::trUpdate, "VQ_TR_UPDATE",
                                                     {{IDS_PS_TR_NO_UPDATE, 0},
                                                      {IDS_PS_TR_EXPAND, 1},
                                                      {IDS_PS_TR_COLLAPSE, 2}})},
                    {IDS_PS_TR_SHOW, m_form.Choice(&S::trHtml, "VQ_TR_HTML",
                                                   {{IDS_PS_TR_ONLY_HTML, vq::kGroupHtml},
                                                    {IDS_PS_TR_ALL_FILES, vq::kGroupAll}})},
                    {IDS_PS_TR_VIEW, m_form.Choice(&S::trStruct, "VQ_TR_STRUCT",
                                                   {{IDS_PS_TR_MAP, 0}, {IDS_PS_TR_STRUCT, 1}})},
                    {0, Line({limit, maxFiles}, this)},
                    {0, m_form.Flag(&S::trOnlyD, "VQ_TR_ONLYD", IDS_PS_TR_ONLYD)},
                    {0, m_form.Flag(&S::trInit, "VQ_TR_INIT", IDS_PS_TR_INIT)},
                    {0, m_form.Flag(&S::trExtBr, "VQ_TR_EXTBR", IDS_PS_TR_EXTBR)}}),
              this);
    auto* printing = Group(IDS_PS_PRINTING,
                           Column({m_form.Flag(&S::trPrExtBr, "VQ_TR_PR_EXTBR", IDS_PS_TR_PR_EXTBR),
                                   m_form.Flag(&S::pageBreak, "VQ_PAGEBREAK", IDS_PS_PAGEBREAK)}),
                           this);
    return Page({view, printing}, this);
}

QWidget* CVQPrjSettingsDlg::AdvancedPage() {
    // Tabs are added in the order download, file filters, URL filters, links, privacy.
    // HelpWindow's tabs array uses this same order, and ShowAdvancedTab relies on it too, through
    // its index cast.
    m_advancedTabs = new QTabWidget(this);
    vq::NameControl(m_advancedTabs, vq::UiText(IDS_PS_PAGE_ADVANCED));
    m_advancedTabs->addTab(AdvancedDownloadTab(), vq::UiText(IDS_PS_TAB_DOWNLOAD));

    auto* filters = new QWidget(this);
    // The extension page has no binding of its own. The Custom pair below loads and stores it, and
    // its store step never refuses.
    m_fileExt = new CVQFileExtPage(filters);
    auto* filterLayout = new QVBoxLayout(filters);
    filterLayout->addWidget(
        Group(IDS_PS_FILE_TYPES, Column({m_form.Mask(&S::fileTypes, "VQ_FILE_TYPES", GroupBits())}),
              filters));
    filterLayout->addWidget(Group(IDS_PS_FILE_EXTENSIONS, Column({m_fileExt}), filters), 1);
    m_form.Custom([this](const S& s) { m_fileExt->Load(s); },
                  [this](S& s, CVQFieldError&) {
                      m_fileExt->Store(s);
                      return true;
                  });
    m_advancedTabs->addTab(filters, vq::UiText(IDS_PS_TAB_FILE_FILTERS));

    // The filter list is bound through Custom: Load hands it the settings' filters, and Store
    // reads them back unchecked.
    m_urlFilters = new CVQUrlFilterList(this);
    m_form.Custom([this](const S& s) { m_urlFilters->SetFilters(s.urlFilter); },
                  [this](S& s, CVQFieldError&) {
                      s.urlFilter = m_urlFilters->Filters();
                      return true;
                  });
    auto* urlTab = new QWidget(this);
    auto* urlLayout = new QVBoxLayout(urlTab);
    auto* hint = new QLabel(vq::UiText(IDS_UF_HINT), urlTab);
    hint->setWordWrap(true);
    urlLayout->addWidget(m_urlFilters, 1);
    urlLayout->addWidget(hint);
    m_advancedTabs->addTab(urlTab, vq::UiText(IDS_PS_TAB_URL_FILTERS));

    m_advancedTabs->addTab(LinksTab(), vq::UiText(IDS_PS_TAB_LINKS));

    m_privacy = new CVQPrivacyPage(this);
    // Store's result and error pass straight through, so a refused privacy password keeps OK from
    // closing and points at the privacy field.
    m_form.Custom([this](const S& s) { m_privacy->Load(s); },
                  [this](S& s, CVQFieldError& error) { return m_privacy->Store(s, error); });
    m_advancedTabs->addTab(m_privacy, vq::UiText(IDS_PRIVACY_TAB));
    return m_advancedTabs;
}

QWidget* CVQPrjSettingsDlg::AdvancedDownloadTab() {
    auto* tab = new QWidget(this);
    auto* where = Group(
        IDS_PS_LOCATION,
        Form(
            {{IDS_PS_SERVER, m_form.Choice(&S::offsite, "VQ_OFFSITE",
                                           {{IDS_PS_STARTING_SERVER, 0}, {IDS_PS_ALL_SERVERS, 1}})},
             {IDS_PS_DIRECTORY,
              m_form.Choice(&S::down, "VQ_DOWN", {{IDS_PS_STARTING_DIR, 1}, {IDS_PS_ALL_DIRS, 0}})},
             {IDS_PS_PROTOCOLS,
              m_form.Mask(
                  &S::protocol, "VQ_PROTOCOL",
                  {{IDS_UF_HTTP, 1}, {IDS_UF_HTTPS, 2}, {IDS_UF_FTP, 4}, {IDS_UF_FILE_PROTOCOL, 8}},
                  IDS_PS_PROTOCOL_NONE)},
             {0, m_form.Flag(&S::imageAlways, "VQ_IMAGEALWAYS", IDS_PS_IMAGE_ALWAYS)},
             {0, m_form.Flag(&S::nonHtmlAlways, "VQ_NONHTMLALWAYS", IDS_PS_NONHTML_ALWAYS)}}),
        tab);
    auto* levels = new QGridLayout;
    // Each level row links a flag with the number it enables, both by pointer to member, and they
    // share one label id.
    const struct {
        int S::*flag;
        const char* flagKey;
        int S::*value;
        const char* valueKey;
        int labelId;
    } levelRows[] = {{&S::limL, "VQ_LIM_L", &S::maxL, "VQ_MAX_L", IDS_PS_MAIN_LINKS},
                     {&S::limOl, "VQ_LIM_OL", &S::maxOl, "VQ_MAX_OL", IDS_PS_OFFSITE_LINKS}};
    for (const auto& level : levelRows) {
        QCheckBox* box = m_form.Flag(level.flag, level.flagKey, level.labelId);
        QLineEdit* value = m_form.Number(level.value, level.valueKey, level.labelId);
        // Taking rowCount as the row appends each level below the one before.
        const int row = levels->rowCount();
        levels->addWidget(box, row, 0);
        levels->addWidget(value, row, 1);
        Couple(box, value);
    }

    // Agent type, version and text are the one template setting VQ_AGENTID.
    std::vector<Item> agents;
    // There is one item per agent type from 0 up to kAgentTypeCount - 1, and each item's value is
    // its type. kAgentNone gets a UI string, and every other type gets its label from AgentLabel.
    for (int type = 0; type < vq::kAgentTypeCount; ++type)
        agents.emplace_back(type == vq::kAgentNone ? vq::UiText(IDS_PS_AGENT_NONE)
                                                   : QString::fromStdString(vq::AgentLabel(type)),
                            type);
    QComboBox* agent = m_form.Choice(&S::agentType, "VQ_AGENTID", agents);
    QLineEdit* agentText = m_form.Text(&S::agentText, "agentText");
    // The text is the identification only for the user-defined choice.
    auto enableText = [agent, agentText] {
        agentText->setEnabled(agent->currentData().toInt() == vq::kAgentUserDefined);
    };
    // This is a lambda connection with agentText as context, so it is dropped if agentText is
    // destroyed.
    connect(agent, &QComboBox::currentIndexChanged, agentText, enableText);
    // currentIndexChanged fires only on a change, so this Load step re-evaluates the text field
    // after each load. Its store step changes nothing.
    m_form.Custom([enableText](const S&) { enableText(); },
                  [](S&, CVQFieldError&) { return true; });
    auto* identity = Form({{IDS_PS_AGENT, agent},
                           {IDS_PS_AGENT_VERSION,
                            m_form.Number(&S::agentVersion, "agentVersion", IDS_PS_AGENT_VERSION)},
                           {IDS_PS_AGENT_TEXT, agentText},
                           {IDS_PS_REFERER, m_form.Text(&S::refererUrl, "VQ_REFERERURL")},
                           {0, m_form.Flag(&S::checkCache, "VQ_CHECKCACHE", IDS_PS_CHECK_CACHE)}});

    auto* preview = Column({m_form.Flag(&S::detPrev, "VQ_DETPREV", IDS_PS_DETPREV),
                            m_form.Flag(&S::keepHtml, "VQ_KEEPHTML", IDS_PS_KEEPHTML)});
    auto* parser =
        Form({{IDS_PS_PARSER_KIND, m_form.Choice(&S::htmlParser, "htmlParser",
                                                 {{IDS_PS_STANDARD, 0}, {IDS_PS_PROFESSIONAL, 1}})},
              {0, m_form.Flag(&S::analyzeJavaScript, "analyzeJavaScript", IDS_PS_ANALYZE_JS)},
              {0, m_form.Flag(&S::processDhtmlEvents, "processDhtmlEvents", IDS_PS_DHTML)},
              {0, m_form.Flag(&S::fastParse, "VQ_FASTPARSE", IDS_PS_FASTPARSE)},
              {0, m_form.Flag(&S::htmlLogin, "VQ_HTMLLOGIN", IDS_PS_HTMLLOGIN)},
              {0, m_form.Flag(&S::htmlForms, "VQ_HTMLFORMS", IDS_PS_HTMLFORMS)}});

    // The left column holds location, levels and preview. The right column holds identification,
    // with the parser box spanning rows 1 and 2. The stretch in row 3 keeps the boxes at the top.
    auto* grid = new QGridLayout(tab);
    grid->addWidget(where, 0, 0);
    grid->addWidget(Group(IDS_PS_LEVELS, levels, tab), 1, 0);
    grid->addWidget(Group(IDS_PS_PREVIEW, preview, tab), 2, 0);
    grid->addWidget(Group(IDS_PS_IDENTIFICATION, identity, tab), 0, 1);
    grid->addWidget(Group(IDS_PS_PARSER, parser, tab), 1, 1, 2, 1);
    grid->setRowStretch(3, 1);
    return tab;
}

QWidget* CVQPrjSettingsDlg::LinksTab() {
    auto* storage =
        Group(IDS_PS_STORAGE,
              Form({{IDS_PS_DIRSTR,
                     m_form.Choice(
                         &S::dirStr, "VQ_DIRSTR",
                         {{IDS_PS_RELATIVE, 0}, {IDS_PS_BASED_ON_URLS, 1}, {IDS_PS_ONE_DIR, 2}})},
                    {0, m_form.Flag(&S::retainFileNames, "retainFileNames", IDS_PS_RETAIN_NAMES)},
                    {IDS_PS_DEFFNAME, m_form.Text(&S::defFName, "VQ_DEFFNAME")},
                    {0, m_form.Flag(&S::renameHtml, "VQ_RENAMEHTML", IDS_PS_RENAMEHTML)},
                    {0, m_form.Flag(&S::keepQuery, "VQ_KEEPQUERY", IDS_PS_KEEPQUERY)},
                    {0, m_form.Flag(&S::delOutdated, "VQ_DELOUTDATED", IDS_PS_DELOUTDATED)}}),
              this);
    auto* links = Group(
        IDS_PS_TAB_LINKS,
        Form({{IDS_PS_UPDLINKS, m_form.Choice(&S::updLinks, "VQ_UPDLINKS",
                                              {{IDS_PS_NO_CONVERT, 0},
                                               {IDS_PS_CONVERT_DOWNLOADED, 1},
                                               {IDS_PS_CONVERT_ALL, 2}})},
              {0, m_form.Flag(&S::convertWhenDwnld, "VQ_CONVERTWHENDWNLD", IDS_PS_CONVERT_WHEN)},
              {0, m_form.Flag(&S::customErrorPage, "VQ_CUSTOMERRORPAGE", IDS_PS_CUSTOM_ERROR)},
              {0, m_form.Flag(&S::convertFlashLinks, "convertFlashLinks", IDS_PS_FLASH)},
              {0, m_form.Flag(&S::replaceScriptedLinks, "replaceScriptedLinks", IDS_PS_SCRIPTED)}}),
        this);
    return Page({storage, links}, this);
}

QWidget* CVQPrjSettingsDlg::ReportPage() {
    auto* report = Group(IDS_PS_REPORT_LOG,
                         Column({m_form.Flag(&S::report, "VQ_REPORT", IDS_PS_REPORT),
                                 m_form.Flag(&S::keepLogFile, "VQ_KEEPLOGFILE", IDS_PS_KEEPLOG)}),
                         this);
    // Each choice stores the value paired with its label, not its position. For example, picking
    // IDS_PS_TO_APP stores 10.
    auto* exportForm = Form(
        {{IDS_PS_COPYPRTO, m_form.Choice(&S::copyPrTo, "VQ_COPYPRTO",
                                         {{IDS_PS_TO_DEVICE, 1},
                                          {IDS_PS_TO_CARD, 2},
                                          {IDS_PS_TO_FOLDER, 3},
                                          {IDS_PS_TO_ZIP, 4},
                                          {IDS_PS_TO_APP, 10}})},
         {IDS_PS_COPYPRDIRNAME, m_form.Text(&S::copyPrDirName, "VQ_COPYPRDIRNAME")},
         {0, Line({m_form.Flag(&S::copyProject, "VQ_COPYPROJECT", IDS_PS_COPYPROJECT),
                   m_form.Flag(&S::copyDownload, "VQ_COPYDOWNLOAD", IDS_PS_COPYDOWNLOAD)},
                  this)},
         {IDS_PS_ZIP_PASSWORD, m_form.Text(&S::copyPrZipPassword, "VQ_COPYPRZIPPASSWORD", true)},
         {IDS_PS_FILETYPEMASK, m_form.Mask(&S::fileTypeMask, "VQ_FILETYPEMASK", GroupBits())},
         {IDS_PS_STORAGENAME, m_form.Text(&S::storageName, "VQ_STORAGENAME")},
         {IDS_PS_READERDRIVE,
          m_form.Character(&S::readerDrive, "VQ_READERDRIVE", IDS_PS_READERDRIVE)},
         {IDS_PS_SCALELEVEL, m_form.Number(&S::scaleLevel, "VQ_SCALELEVEL", IDS_PS_SCALELEVEL)},
         {0, m_form.Flag(&S::scaleImages, "VQ_SCALEIMAGES", IDS_PS_SCALEIMAGES)},
         {0, Line({m_form.Flag(&S::autoSynchPr, "VQ_AUTOSYNCHPR", IDS_PS_AUTOSYNCHPR),
                   ExportSettingsButton(true)},
                  this)},
         {IDS_PS_DELIMITER, m_form.Character(&S::delimiter, "VQ_DELIMITER", IDS_PS_DELIMITER)},
         {IDS_PS_NODEEXPORTINFO,
          m_form.Number(&S::nodeExportInfo, "VQ_NODEEXPORTINFO", IDS_PS_NODEEXPORTINFO)},
         {0, Line({m_form.Flag(&S::exportAfterDownload, "exportAfterDownload", IDS_PS_EXPORT_AFTER),
                   ExportSettingsButton(false)},
                  this)}});
    return Page({report, Group(IDS_PS_EXPORT, exportForm, this)}, this);
}

// The click collects the current fields into a copy of m_settings and opens the export settings
// with it. A refused field or a false result from EditExportSettings changes nothing. After an
// accepted edit, the form is reloaded from the copy, so any fields the export dialog changed show
// their new values.
QPushButton* CVQPrjSettingsDlg::ExportSettingsButton(bool autoSync) {
    auto* button = new QPushButton(vq::UiText(IDS_EXPW_SETTINGS), this);
    button->setObjectName(autoSync ? QStringLiteral("autoSyncSettings")
                                   : QStringLiteral("exportSettings"));
    connect(button, &QPushButton::clicked, this, [this, autoSync] {
        CVQPrjSettings edited = m_settings;
        if (!Collect(edited) ||
            !vq::EditExportSettings(this, m_doc, m_options.deviceRoot, autoSync, edited))
            return;
        // The two without a field of their own are kept here until OK.
        m_settings.appAddress = edited.appAddress;
        // accept and SetAsDefault start from m_settings, so these two values survive into the
        // result even though no field carries them.
        m_settings.prevScaleLevel = edited.prevScaleLevel;
        m_form.Load(edited);
    });
    return button;
}

// --- Showing and storing --------------------------------------------------------------------

void CVQPrjSettingsDlg::ShowPage(VQPage page) {
    // The list's currentRowChanged connection switches the stack to the same index.
    m_pageList->setCurrentRow(static_cast<int>(page));
}

void CVQPrjSettingsDlg::ShowAdvancedTab(VQAdvancedTab tab) {
    ShowPage(VQPage::kAdvanced);
    // The Advanced page is shown before its tab is selected.
    m_advancedTabs->setCurrentIndex(static_cast<int>(tab));
}

VQHelpWindow CVQPrjSettingsDlg::HelpWindow() const {
    // The stack's current index is read as a VQPage.
    switch (static_cast<VQPage>(m_pages->currentIndex())) {
    case VQPage::kGeneral:
        return VQHelpWindow::kProjectSettingsGeneral;
    case VQPage::kDownload:
        return VQHelpWindow::kProjectSettingsDownload;
    case VQPage::kContentsTree:
        return VQHelpWindow::kProjectSettingsContentsTree;
    case VQPage::kAdvanced: {
        const VQHelpWindow tabs[] = {
            VQHelpWindow::kProjectSettingsAdvancedDownload,
            VQHelpWindow::kProjectSettingsFileFilters, VQHelpWindow::kProjectSettingsUrlFilters,
            VQHelpWindow::kProjectSettingsLinks, VQHelpWindow::kProjectSettingsPrivacy};
        // Clamping keeps the index inside the five entries. For example, -1 with no current tab
        // gives index 0, the advanced download help.
        return tabs[std::clamp(m_advancedTabs->currentIndex(), 0, 4)];
    }
    case VQPage::kReport:
        return VQHelpWindow::kProjectSettingsExport;
    }
    // This is reached only for an index outside every VQPage case.
    return VQHelpWindow::kProjectSettings;
}

// The page (and tab) that holds a field, on show, with the field focused.
void CVQPrjSettingsDlg::ShowField(QWidget* widget) {
    // The stack page holding the widget is shown. If the widget is on the Advanced page, the
    // matching tab is selected as well; otherwise the tab is left as it was.
    for (int i = 0; i < m_pages->count(); ++i)
        if (m_pages->widget(i)->isAncestorOf(widget))
            ShowPage(static_cast<VQPage>(i));
    for (int i = 0; i < m_advancedTabs->count(); ++i)
        if (m_advancedTabs->widget(i)->isAncestorOf(widget))
            m_advancedTabs->setCurrentIndex(i);
    widget->setFocus();
}

// The fields are written into the caller's settings. On a refusal, the offending field is brought
// into view when the error names one, and the message is shown. Every caller passes a copy and
// drops it on failure.
bool CVQPrjSettingsDlg::Collect(CVQPrjSettings& settings) {
    CVQFieldError error;
    if (m_form.Store(settings, error))
        return true;
    if (error.widget)
        ShowField(error.widget);
    vq::MessageBox(this, error.text, QMessageBox::Critical);
    return false;
}

// The collected fields are written as the default template, and m_settings is left unchanged. On
// failure, the message names the expected file: the default template directory followed by
// kDefaultName. The clicked connection ignores the returned value.
bool CVQPrjSettingsDlg::SetAsDefault() {
    CVQPrjSettings settings = m_settings;
    if (!Collect(settings))
        return false;
    std::string path;
    if (!CVQTempl::SetAsDefault(settings, m_options, &path)) {
        // wanted is rebuilt here for the message from DefaultTemplateDirectory and kDefaultName.
        const std::string wanted =
            CVQTempl::DefaultTemplateDirectory(m_options) + std::string(CVQTempl::kDefaultName);
        vq::MessageBox(this, vq::UiFormat(IDS_CANNOT_CREATE_FILE, QString::fromStdString(wanted)),
                       QMessageBox::Critical);
        return false;
    }
    vq::MessageBox(this, vq::UiFormat(IDS_PS_DEFAULT_WRITTEN, QString::fromStdString(path)),
                   QMessageBox::Information);
    return true;
}

// m_settings is replaced and the dialog closed only when every field is accepted. After a refusal,
// the dialog stays open on the offending field.
void CVQPrjSettingsDlg::accept() {
    CVQPrjSettings settings = m_settings;
    if (!Collect(settings))
        return;
    m_settings = std::move(settings);
    QDialog::accept();
}

// m_doc is what the export settings buttons pass on. Without a project, the URL filter list gets
// an empty counter. With one, it counts each filter's matches in doc, so doc must stay valid for
// as long as the list may call the counter.
void CVQPrjSettingsDlg::SetProject(CVQDoc* doc) {
    m_doc = doc;
    if (!doc) {
        m_urlFilters->SetCounter({});
        return;
    }
    m_urlFilters->SetCounter(
        [doc](const CVQUrl& filter) { return vq::CountUrlFilterMatches(*doc, filter); });
}
