// The new-project wizard's pages, their exchange with the working settings and the way through.
#include "desktop/shell/settings/project_wizard.h"

#include "core/project/program_options.h"
#include "core/resources/help_topics.h"
#include "core/resources/string_ids.h"
#include "desktop/shell/accessible_names.h"
#include "desktop/shell/help_launcher.h"
#include "desktop/shell/import/import_dlg.h"
#include "desktop/shell/message_box.h"
#include "desktop/shell/settings/project_settings_dlg.h"
#include "desktop/shell/ui_text.h"
#include "platform/user_dirs.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The boxes of the custom options and the group bits behind them ("Other" has none).
struct TypeBox {
    // String id of the box's label.
    int labelId;
    // Group bit the box adds to the file-type mask when ticked; LoadCustomOptions reads it back
    // with a bitwise test.
    int bit;
};
// Seven entries, one per element of m_types. The index ties box, label and bit together, and
// CustomOptionsPage places the boxes in this order, four to a row.
constexpr TypeBox kTypeBoxes[] = {
    {IDS_GROUP_HTML, vq::kGroupHtml},   {IDS_GROUP_IMAGE, vq::kGroupImage},
    {IDS_GROUP_AUDIO, vq::kGroupAudio}, {IDS_GROUP_VIDEO, vq::kGroupVideo},
    {IDS_GROUP_JAVA, vq::kGroupJava},   {IDS_WIZ_DOC, vq::kGroupDocument},
    {IDS_WIZ_ARCH, vq::kGroupArchive}};

// Enter indexes this by the page's enum value, exactly as it indexes the page stack, so the ten
// entries must follow the order in which the constructor adds the pages. The address-method page
// and the URL page share one caption.
constexpr int kCaptions[] = {IDS_WIZ_CAPTION,       IDS_WIZ_TITLE_CAPTION,   IDS_WIZ_URL_CAPTION,
                             IDS_WIZ_URL_CAPTION,   IDS_WIZ_IMPORT_CAPTION,  IDS_WIZ_AUTH_CAPTION,
                             IDS_WIZ_DIR_CAPTION,   IDS_WIZ_OPTIONS_CAPTION, IDS_WIZ_CUSTOM_CAPTION,
                             IDS_WIZ_FINISH_CAPTION};

// Radio buttons are exclusive only among siblings. Putting each pair in its own group box
// therefore lets the server choice and the directory choice on the custom options page be made
// independently.
QGroupBox* Choice(int titleId, QRadioButton* first, QRadioButton* second, QWidget* parent) {
    auto* group = new QGroupBox(vq::UiText(titleId), parent);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(first);
    layout->addWidget(second);
    return group;
}

} // namespace

// The "start download" box begins from the stored program option; the other state begins from the
// given settings copy and the member defaults.
CVQPrjWiz::CVQPrjWiz(const CVQPrjSettings& settings, CVQProgramOptions& options,
                     const QString& browserAddress, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_options(options), m_browserAddress(browserAddress),
      m_startDownload(options.projectWizardStartDownload != 0), m_pages(new QStackedWidget(this)),
      m_caption(new QLabel(this)) {
    QFont captionFont = m_caption->font();
    captionFont.setBold(true);
    // Enlarges the caption by a fifth, so a 9-point font becomes 10.8 points.
    captionFont.setPointSizeF(captionFont.pointSizeF() * 1.2);
    m_caption->setFont(captionFont);
    // The order of this list fixes each page's stack index, which Enter, PageWidget and kCaptions
    // all take from the VQWizPage value.
    for (QWidget* page :
         {WelcomePage(), TitlePage(), AddressMethodPage(), UrlPage(), ImportPage(),
          AuthenticationPage(), DirectoryPage(), OptionsPage(), CustomOptionsPage(), FinishPage()})
        m_pages->addWidget(page);

    m_back = new QPushButton(vq::UiText(IDS_WIZ_BACK), this);
    m_next = new QPushButton(vq::UiText(IDS_WIZ_NEXT), this);
    m_finish = new QPushButton(vq::UiText(IDS_WIZ_FINISH), this);
    auto* cancel = new QPushButton(vq::UiText(IDS_BUTTON_CANCEL), this);
    auto* help = new QPushButton(vq::UiText(IDS_BUTTON_HELP), this);
    m_next->setDefault(true);
    connect(m_back, &QPushButton::clicked, this, &CVQPrjWiz::Back);
    connect(m_next, &QPushButton::clicked, this, &CVQPrjWiz::Next);
    // Finish goes through the overridden accept, which stores the last page's fields before the
    // dialog closes.
    connect(m_finish, &QPushButton::clicked, this, &CVQPrjWiz::accept);
    // Cancel skips Leave; the caller reads the working copy only after Accepted anyway.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this,
            [] { vq::ShowHelp(VQHelpWindow::kNewProjectWizard); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // All three navigation buttons sit in the row together; UpdateButtons decides which of them
    // are shown.
    for (QPushButton* button : {m_back, m_next, m_finish, cancel, help})
        buttons->addWidget(button);

    // The wizard's picture: the program's own.
    auto* picture = new QLabel(this);
    picture->setPixmap(QApplication::windowIcon().pixmap(96, 96));
    // With no window icon the picture is hidden, so an empty column never takes space.
    picture->setVisible(!picture->pixmap().isNull());
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    // 112 leaves 8 pixels on either side of the centred 96-pixel picture.
    picture->setMinimumWidth(112);
    auto* right = new QVBoxLayout;
    right->addWidget(m_caption);
    right->addWidget(m_pages, 1);
    auto* body = new QHBoxLayout;
    body->addWidget(picture);
    body->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    setMinimumSize(600, 380);
    // Entering the first page only after every page exists lets UpdateButtons and FocusFirstField
    // work on a complete dialog.
    Enter(VQWizPage::kWelcome);
}

// --- Pages ----------------------------------------------------------------------------------

QWidget* CVQPrjWiz::MakePage(int textId, std::initializer_list<QWidget*> controls) {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // A zero id gives a page without an introductory text, as on the custom options page.
    if (textId) {
        auto* text = new QLabel(vq::UiText(textId), page);
        text->setWordWrap(true);
        layout->addWidget(text);
        layout->addSpacing(8);
    }
    for (QWidget* control : controls) {
        // Controls are created with the dialog as parent and moved onto the page here. Radio
        // buttons added to one page therefore become siblings and exclude each other.
        control->setParent(page);
        layout->addWidget(control);
    }
    // The stretch keeps the controls at the top of the page instead of spreading them over its
    // height.
    layout->addStretch();
    return page;
}

QWidget* CVQPrjWiz::WelcomePage() {
    auto* text = new QLabel(vq::UiText(IDS_WIZ_WELCOME_TEXT), this);
    text->setWordWrap(true);
    // The welcome text follows MakePage's heading as a second paragraph.
    return MakePage(IDS_WIZ_WELCOME, {text});
}

QWidget* CVQPrjWiz::TitlePage() {
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("VQ_TITLE"));
    auto* label = new QLabel(vq::UiText(IDS_PS_PROJECT_TITLE), this);
    // The buddy sends the label's mnemonic to the field.
    label->setBuddy(m_title);
    return MakePage(IDS_WIZ_TITLE_TEXT, {label, m_title});
}

QWidget* CVQPrjWiz::AddressMethodPage() {
    const int labels[] = {IDS_WIZ_BY_URL, IDS_WIZ_BY_IMPORT, IDS_WIZ_BY_BROWSER};
    for (std::size_t i = 0; i < m_methods.size(); ++i)
        m_methods[i] = new QRadioButton(vq::UiText(labels[i]), this);
    // The browser method can be chosen only when the caller passed an address, which RunWizard
    // does only for a web or FTP page.
    m_methods[2]->setEnabled(!m_browserAddress.isEmpty());
    return MakePage(IDS_WIZ_METHOD_TEXT, {m_methods[0], m_methods[1], m_methods[2]});
}

QWidget* CVQPrjWiz::UrlPage() {
    m_url = new QLineEdit(this);
    m_url->setObjectName(QStringLiteral("VQ_START_URL"));
    // Re-evaluates Next on every keystroke, so it becomes enabled as soon as the field holds
    // something other than blanks.
    connect(m_url, &QLineEdit::textChanged, this, &CVQPrjWiz::UpdateButtons);
    auto* label = new QLabel(vq::UiText(IDS_PS_URL), this);
    label->setBuddy(m_url);
    return MakePage(IDS_WIZ_URL_TEXT, {label, m_url});
}

QWidget* CVQPrjWiz::ImportPage() {
    // The order matches the VQBkmSource array in Import, which maps a checked index to a source.
    const int labels[] = {IDS_BKM_WIZ_BROWSERS, IDS_BKM_WIZ_LINKS, IDS_WIZ_IMPORT_FILE};
    for (std::size_t i = 0; i < m_sources.size(); ++i)
        m_sources[i] = new QRadioButton(vq::UiText(labels[i]), this);
    auto* import = new QPushButton(vq::UiText(IDS_WIZ_IMPORT), this);
    import->setObjectName(QStringLiteral("import"));
    connect(import, &QPushButton::clicked, this, &CVQPrjWiz::Import);
    m_importUrl = new QLineEdit(this);
    m_importUrl->setObjectName(QStringLiteral("importUrl"));
    connect(m_importUrl, &QLineEdit::textChanged, this, &CVQPrjWiz::UpdateButtons);
    auto* importLine = new QWidget(this);
    auto* lineLayout = new QHBoxLayout(importLine);
    lineLayout->setContentsMargins(0, 0, 0, 0);
    lineLayout->addWidget(import);
    lineLayout->addStretch();
    auto* urlLine = new QWidget(this);
    auto* form = new QFormLayout(urlLine);
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(vq::UiText(IDS_PS_URL), m_importUrl);
    return MakePage(IDS_WIZ_IMPORT_TEXT,
                    {m_sources[0], m_sources[1], m_sources[2], importLine, urlLine});
}

QWidget* CVQPrjWiz::AuthenticationPage() {
    m_user = new QLineEdit(this);
    m_user->setObjectName(QStringLiteral("VQ_USER_ID"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("VQ_PASSWORD"));
    m_password->setEchoMode(QLineEdit::Password);
    auto* fields = new QWidget(this);
    auto* form = new QFormLayout(fields);
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(vq::UiText(IDS_PS_USER_ID), m_user);
    form->addRow(vq::UiText(IDS_PS_PASSWORD), m_password);
    return MakePage(IDS_WIZ_AUTH_TEXT, {fields});
}

QWidget* CVQPrjWiz::DirectoryPage() {
    m_directory = new QLineEdit(this);
    m_directory->setObjectName(QStringLiteral("VQ_PROJECT_DIR"));
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setToolTip(vq::UiText(IDS_PS_CHOOSE_DIR));
    // A cancelled folder dialog returns an empty string and leaves the field and the remembered
    // folder untouched. A chosen folder is shown with a trailing slash but remembered without one.
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getExistingDirectory(
            this, vq::UiText(IDS_PS_CHOOSE_DIR), QString::fromStdString(m_options.lastFilesDir),
            QFileDialog::ShowDirsOnly);
        if (chosen.isEmpty())
            return;
        m_directory->setText(QString::fromStdString(vq::DirectoryWithSlash(chosen.toStdString())));
        m_options.lastFilesDir = chosen.toStdString();
    });
    auto* label = new QLabel(vq::UiText(IDS_PS_SAVE_DIR), this);
    vq::NameControl(m_directory, label->text()); // the label stands apart from the field's row
    auto* line = new QWidget(this);
    auto* lineLayout = new QHBoxLayout(line);
    lineLayout->setContentsMargins(0, 0, 0, 0);
    lineLayout->addWidget(m_directory, 1);
    lineLayout->addWidget(browse);
    return MakePage(IDS_WIZ_DIR_TEXT, {label, line});
}

QWidget* CVQPrjWiz::OptionsPage() {
    m_defaultOptions = new QRadioButton(vq::UiText(IDS_WIZ_DEFAULT_OPTIONS), this);
    m_customOptions = new QRadioButton(vq::UiText(IDS_WIZ_CUSTOM_OPTIONS), this);
    return MakePage(IDS_WIZ_OPTIONS_TEXT, {m_defaultOptions, m_customOptions});
}

QWidget* CVQPrjWiz::CustomOptionsPage() {
    m_startingServer = new QRadioButton(vq::UiText(IDS_PS_STARTING_SERVER), this);
    m_allServers = new QRadioButton(vq::UiText(IDS_PS_ALL_SERVERS), this);
    m_startingDir = new QRadioButton(vq::UiText(IDS_PS_STARTING_DIR), this);
    m_allDirs = new QRadioButton(vq::UiText(IDS_PS_ALL_DIRS), this);
    auto* types = new QGroupBox(vq::UiText(IDS_PS_FILE_TYPES), this);
    auto* typeLayout = new QGridLayout(types);
    // Row i / 4 and column i % 4: the seven boxes fill four columns in the first row and three in
    // the second (Java, documents, archives).
    for (std::size_t i = 0; i < m_types.size(); ++i) {
        m_types[i] = new QCheckBox(vq::UiText(kTypeBoxes[i].labelId), types);
        typeLayout->addWidget(m_types[i], static_cast<int>(i / 4), static_cast<int>(i % 4));
    }
    // Its range is set in LoadCustomOptions, each time the page is loaded.
    m_threads = new QSpinBox(this);
    m_threads->setObjectName(QStringLiteral("VQ_THREADS"));
    auto* advanced = new QPushButton(vq::UiText(IDS_WIZ_ADVANCED), this);
    connect(advanced, &QPushButton::clicked, this, &CVQPrjWiz::Advanced);

    auto* where = new QWidget(this);
    auto* whereLayout = new QHBoxLayout(where);
    whereLayout->setContentsMargins(0, 0, 0, 0);
    whereLayout->addWidget(Choice(IDS_PS_SERVER, m_startingServer, m_allServers, where));
    whereLayout->addWidget(Choice(IDS_PS_DIRECTORY, m_startingDir, m_allDirs, where));
    auto* threads = new QWidget(this);
    auto* threadLayout = new QHBoxLayout(threads);
    threadLayout->setContentsMargins(0, 0, 0, 0);
    auto* threadLabel = new QLabel(vq::UiText(IDS_WIZ_THREADS), threads);
    threadLabel->setBuddy(m_threads);
    threadLayout->addWidget(threadLabel);
    threadLayout->addWidget(m_threads);
    threadLayout->addStretch();
    threadLayout->addWidget(advanced);
    // No introductory text; the groups and rows stand alone.
    return MakePage(0, {where, types, threads});
}

QWidget* CVQPrjWiz::FinishPage() {
    m_start = new QCheckBox(vq::UiText(IDS_WIZ_START_DOWNLOAD), this);
    m_start->setObjectName(QStringLiteral("startDownload"));
    m_dontShow = new QCheckBox(vq::UiText(IDS_WIZ_DONT_SHOW), this);
    m_dontShow->setObjectName(QStringLiteral("dontShowAgain"));
    return MakePage(IDS_WIZ_FINISH_TEXT, {m_start, m_dontShow});
}

QWidget* CVQPrjWiz::PageWidget(VQWizPage page) const {
    // Valid only because the stack indexes follow the VQWizPage values.
    return m_pages->widget(static_cast<int>(page));
}

// --- Entering and leaving ---------------------------------------------------------------------

void CVQPrjWiz::Enter(VQWizPage page) {
    // Set first, because UpdateButtons and FocusFirstField decide by the current page.
    m_page = page;
    // Only the first start address is shown or edited; an empty list shows a blank field.
    const QString url = QString::fromStdString(
        m_settings.startUrl.empty() ? std::string() : m_settings.startUrl.front());
    switch (page) {
    case VQWizPage::kTitle:
        m_title->setText(QString::fromStdString(m_settings.title));
        break;
    case VQWizPage::kAddressMethod:
        // The stored method number doubles as the radio index, so it has to stay between 0 and 2.
        m_methods[static_cast<std::size_t>(m_choices.addressMethod)]->setChecked(true);
        break;
    case VQWizPage::kUrl:
        m_url->setText(url);
        break;
    case VQWizPage::kImport:
        m_sources[static_cast<std::size_t>(m_importSource)]->setChecked(true);
        m_importUrl->setText(url);
        break;
    case VQWizPage::kAuthentication:
        m_user->setText(QString::fromStdString(m_settings.userId));
        m_password->setText(QString::fromStdString(m_settings.password));
        break;
    case VQWizPage::kDirectory:
        // A default directory is made only while none is set, from the last directory or Documents
        // and the title entered on the earlier page. Once filled it is kept, so changing the title
        // afterwards does not move it.
        if (m_settings.projectDir.empty()) {
            const std::string base =
                vq::DefaultSaveDirectory(m_options.lastDir, vq::DocumentsDirectory());
            m_settings.projectDir = vq::WizardDefaultDirectory(base, m_settings.title);
        }
        m_directory->setText(QString::fromStdString(m_settings.projectDir));
        break;
    case VQWizPage::kOptions:
        (m_choices.defaultOptions ? m_defaultOptions : m_customOptions)->setChecked(true);
        break;
    case VQWizPage::kCustomOptions:
        LoadCustomOptions();
        break;
    case VQWizPage::kFinish:
        m_start->setChecked(m_startDownload);
        m_dontShow->setChecked(m_dontShowAgain);
        break;
    default:
        break;
    }
    // The page is shown before focusing, since FocusFirstField searches the current widget.
    m_pages->setCurrentIndex(static_cast<int>(page));
    m_caption->setText(vq::UiText(kCaptions[static_cast<int>(page)]));
    setWindowTitle(m_caption->text());
    UpdateButtons();
    FocusFirstField();
}

// Typing goes into the page's first field (the chosen one of a group of choices); a page
// without fields leaves the focus on Next or Finish, as Enter presses them anyway.
void CVQPrjWiz::FocusFirstField() {
    QWidget* page = m_pages->currentWidget();
    QWidget* first = nullptr;
    // Labels (no tab focus), disabled controls, push buttons such as "Import" or "..." and
    // unchecked radios are skipped. On the method page with "import" chosen, focus lands on that
    // radio.
    for (QWidget* widget : page->findChildren<QWidget*>()) {
        if (!widget->isEnabled() || !(widget->focusPolicy() & Qt::TabFocus) ||
            qobject_cast<QPushButton*>(widget))
            continue;
        if (auto* radio = qobject_cast<QRadioButton*>(widget); radio && !radio->isChecked())
            continue;
        first = widget;
        break;
    }
    // The fallback is the visible default button, since the finish page shows Finish instead of
    // Next.
    QPushButton* button = m_page == VQWizPage::kFinish ? m_finish : m_next;
    (first ? first : static_cast<QWidget*>(button))->setFocus(Qt::OtherFocusReason);
}

void CVQPrjWiz::LoadCustomOptions() {
    (m_settings.offsite ? m_allServers : m_startingServer)->setChecked(true);
    (m_settings.down ? m_startingDir : m_allDirs)->setChecked(true);
    for (std::size_t i = 0; i < m_types.size(); ++i)
        m_types[i]->setChecked((m_settings.fileTypes & kTypeBoxes[i].bit) != 0);
    // setValue clamps to the range: a stored 0 shows as 1 and 150 as 100, and Leave later writes
    // the clamped value back.
    m_threads->setRange(1, 100);
    m_threads->setValue(m_settings.threads);
}

void CVQPrjWiz::Leave() {
    // Creates the first entry when the list is empty and replaces only that entry, trimmed; any
    // further start addresses are kept.
    auto setUrl = [this](const QString& text) {
        if (m_settings.startUrl.empty())
            m_settings.startUrl.emplace_back();
        m_settings.startUrl.front() = text.trimmed().toStdString();
    };
    // Runs before m_page changes, so it stores the fields of the page being left.
    switch (m_page) {
    case VQWizPage::kTitle:
        m_settings.title = m_title->text().toStdString();
        break;
    case VQWizPage::kAddressMethod:
        // The checked radio's index is stored; if none is checked, the earlier choice stays.
        for (std::size_t i = 0; i < m_methods.size(); ++i)
            if (m_methods[i]->isChecked())
                m_choices.addressMethod = static_cast<int>(i);
        // Choosing the browser method makes the browser's page the start address without visiting
        // the URL page.
        if (m_choices.addressMethod == 2)
            setUrl(m_browserAddress);
        break;
    case VQWizPage::kUrl:
        setUrl(m_url->text());
        break;
    case VQWizPage::kImport:
        for (std::size_t i = 0; i < m_sources.size(); ++i)
            if (m_sources[i]->isChecked())
                m_importSource = static_cast<int>(i);
        // The import source and its address are both stored, whether or not "Import..." was used.
        setUrl(m_importUrl->text());
        break;
    case VQWizPage::kAuthentication:
        m_settings.userId = m_user->text().toStdString();
        m_settings.password = m_password->text().toStdString();
        break;
    case VQWizPage::kDirectory:
        // Trimmed and given a trailing slash before being stored.
        m_settings.projectDir = vq::DirectoryWithSlash(m_directory->text().trimmed().toStdString());
        break;
    case VQWizPage::kOptions:
        m_choices.defaultOptions = m_defaultOptions->isChecked() ? 1 : 0;
        break;
    case VQWizPage::kCustomOptions: {
        m_settings.offsite = m_allServers->isChecked() ? 1 : 0;
        m_settings.down = m_startingDir->isChecked() ? 1 : 0;
        // ORs the group bits of the ticked boxes, for example HTML and image giving kGroupHtml |
        // kGroupImage. WizardFileTypes then turns this mask into the stored value.
        int checked = 0;
        for (std::size_t i = 0; i < m_types.size(); ++i)
            if (m_types[i]->isChecked())
                checked |= kTypeBoxes[i].bit;
        m_settings.fileTypes = vq::WizardFileTypes(checked);
        m_settings.threads = m_threads->value();
        break;
    }
    case VQWizPage::kFinish:
        m_startDownload = m_start->isChecked();
        m_dontShowAgain = m_dontShow->isChecked();
        break;
    default:
        break;
    }
}

void CVQPrjWiz::UpdateButtons() {
    const bool first = m_page == VQWizPage::kWelcome;
    const bool last = m_page == VQWizPage::kFinish;
    // Back is hidden on the welcome page, and Next is replaced by Finish on the last page. The
    // default role follows the visible button so Enter presses it.
    m_back->setVisible(!first);
    m_next->setVisible(!last);
    m_finish->setVisible(last);
    m_finish->setDefault(last);
    m_next->setDefault(!last);
    // An address is needed before the wizard goes on.
    bool hasUrl = true;
    // Only the URL and import pages require an address; an address of blanks counts as none.
    if (m_page == VQWizPage::kUrl)
        hasUrl = !m_url->text().trimmed().isEmpty();
    else if (m_page == VQWizPage::kImport)
        hasUrl = !m_importUrl->text().trimmed().isEmpty();
    m_next->setEnabled(hasUrl);
}

void CVQPrjWiz::Next() {
    // Next is public, so this guard keeps callers from passing a page with a blank address or
    // going beyond the finish page.
    if (!m_next->isEnabled() || m_page == VQWizPage::kFinish)
        return;
    // Leaving first stores the method and options choices that WizardNextPage reads to pick the
    // following page.
    Leave();
    const VQWizPage next = vq::WizardNextPage(m_page, m_choices);
    // A kNone result keeps the wizard on the current page.
    if (next != VQWizPage::kNone)
        Enter(next);
}

void CVQPrjWiz::Back() {
    // Storing the fields on Back too keeps edits when the user returns to this page later.
    Leave();
    const VQWizPage back = vq::WizardBackPage(m_page, m_choices);
    if (back != VQWizPage::kNone)
        Enter(back);
}

void CVQPrjWiz::accept() {
    Leave();
    QDialog::accept();
}

// "Import...": the chosen file's address goes into "URL:"; Cancel leaves the field alone.
void CVQPrjWiz::Import() {
    // Reads the radios directly, because Leave has not run for this page yet.
    for (std::size_t i = 0; i < m_sources.size(); ++i)
        if (m_sources[i]->isChecked())
            m_importSource = static_cast<int>(i);
    const VQBkmSource sources[] = {VQBkmSource::kBrowsers, VQBkmSource::kLinkFiles,
                                   VQBkmSource::kLocalFile};
    // No address (a cancelled import) leaves the URL field as it was.
    if (const std::optional<QString> address = vq::ImportAddress(this, sources[m_importSource])) {
        m_importUrl->setText(*address);
        UpdateButtons();
    }
}

// "Advanced...": the full settings on the working copy, at their "Advanced" page.
void CVQPrjWiz::Advanced() {
    // Stores the custom page first, so the dialog opens on the values just chosen.
    Leave();
    CVQPrjSettingsDlg dialog(m_settings, m_options, this);
    dialog.ShowPage(CVQPrjSettingsDlg::VQPage::kAdvanced);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The whole copy is replaced, since the dialog may change any setting. The custom page is then
    // reloaded to show the new values.
    m_settings = dialog.Settings();
    LoadCustomOptions();
}
