// The export wizard's pages and the checks between them.
#include "desktop/shell/export/export_wizard.h"

#include "core/export/app_upload.h"
#include "core/export/contents_export.h"
#include "core/export/export_drive.h"
#include "core/export/export_request.h"
#include "core/export/privacy.h"
#include "core/export/stored_files.h"
#include "core/project/doc.h"
#include "core/project/file_types.h"
#include "core/resources/string_ids.h"
#include "core/resources/string_table.h"
#include "desktop/shell/accessible_names.h"
#include "desktop/shell/dialogs/form_fields.h"
#include "desktop/shell/export/export_choices.h"
#include "desktop/shell/export/wizard_check.h"
#include "desktop/shell/help_launcher.h"
#include "desktop/shell/message_box.h"
#include "desktop/shell/ui_text.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

namespace {

using VQPage = CVQExportWizard::VQPage;
using VQChoice = CVQExportWizard::VQChoice;

// Values of the settings' copyPrTo that the wizard tells apart. ChoiceOf maps 4, 5, 6 and 8 to the
// archive choice, and KindOf maps the text-file and sitemap choices to 7 and 9.
constexpr int kDevice = 1;
constexpr int kCard = 2;
constexpr int kFolder = 3;
constexpr int kZip = 4;
constexpr int kApp = 10;
constexpr int kAllTypes = vq::kGroupAll;

// A wrapping label from a string id; heading makes it bold for a page's title line.
QLabel* Text(int id, QWidget* parent, bool heading = false) {
    auto* label = new QLabel(vq::UiText(id), parent);
    label->setWordWrap(true);
    if (heading) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

// Stacks the widgets top to bottom; the trailing stretch keeps them at the top of a taller page.
QWidget* Column(QWidget* parent, std::initializer_list<QWidget*> widgets) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    layout->addStretch(1);
    return page;
}

// A caption as a screen reader says a field's name: without the colon.
QString AccessibleName(int id) {
    QString name = vq::UiText(id);
    if (name.endsWith(':'))
        name.chop(1);
    return name;
}

// Divides by 1024 * 1024 and keeps two decimals, so 3,670,016 bytes gives "3.50" in the MB text.
QString Megabytes(std::uint64_t bytes) {
    return vq::UiFormat(IDS_EXPW_MB, QString::number(bytes / (1024.0 * 1024.0), 'f', 2));
}

// The app check's own project: the open project's connection settings, and a stop request that
// ends this check alone.
struct CVQCheckProject {
    // options is declared before project, so it is built first and project can be built from it;
    // swapping the two members would hand project an unbuilt object. The project gets a copy of
    // the open project's settings.
    explicit CVQCheckProject(const CVQDoc& doc) : options(doc.Options()), project(options) {
        project.SetSettings(*doc.Settings());
    }
    CVQProgramOptions options;
    CVQDoc project;
};

} // namespace

// Maps a stored copyPrTo to a radio choice. Every value not listed, including the folder's 3 and
// the text-file and sitemap kinds 7 and 9, shows as the folder copy.
CVQExportWizard::VQChoice CVQExportWizard::ChoiceOf(int kind) {
    switch (kind) {
    case kDevice:
        return VQChoice::kDevice;
    case kCard:
        return VQChoice::kCard;
    case kApp:
        return VQChoice::kApp;
    case 4:
    case 5:
    case 6:
    case 8:
        return VQChoice::kArchive; // the archive kinds of the list; ZIP is the only one offered
    default:
        return VQChoice::kFolder;
    }
}

// The inverse for the radio buttons. The archive choice always gives ZIP (4), so a stored 5, 6 or
// 8 becomes 4 once the kind page is left.
int CVQExportWizard::KindOf(VQChoice choice) {
    switch (choice) {
    case VQChoice::kArchive:
        return kZip;
    case VQChoice::kTextFile:
        return 7;
    case VQChoice::kSitemap:
        return 9;
    case VQChoice::kApp:
        return kApp;
    case VQChoice::kDevice:
        return kDevice;
    case VQChoice::kCard:
        return kCard;
    case VQChoice::kFolder:
        break;
    }
    return kFolder;
}

CVQExportWizard::CVQExportWizard(CVQDoc& doc, const CVQPrjSettings& settings, VQMode mode,
                                 QWidget* parent)
    : QDialog(parent), m_doc(doc), m_settings(settings), m_mode(mode) {
    setWindowTitle(vq::UiText(IDS_EXPW_TITLE));
    // Two separate workers: m_check runs the drive and app checks that hold the buttons, and
    // m_countBytes only the size count, so a slow count never disables Next.
    m_check = new CVQWizardCheck(this);
    m_countBytes = new CVQWizardCheck(this);
    m_checking = new QLabel(this);
    m_checking->hide();
    connect(m_check, &CVQWizardCheck::RunningChanged, this, [this](bool running) {
        m_checking->setVisible(running);
        UpdateButtons();
    });
    m_pages = new QStackedWidget(this);
    // Show uses a VQPage value as the stack index, so the pages must be added in the order of
    // VQPage's values.
    for (QWidget* page : {WelcomePage(), KindPage(), DevicePage(), AdvancedPage(), FolderPage(),
                          AppPage(), FinishPage()})
        m_pages->addWidget(page);
    m_back = new QPushButton(vq::UiText(IDS_WIZ_BACK), this);
    m_next = new QPushButton(vq::UiText(IDS_WIZ_NEXT), this);
    m_finish = new QPushButton(vq::UiText(IDS_WIZ_FINISH), this);
    auto* cancel = new QPushButton(vq::UiText(IDS_BUTTON_CANCEL), this);
    auto* help = new QPushButton(vq::UiText(IDS_BUTTON_HELP), this);
    help->setAutoDefault(false);
    connect(help, &QPushButton::clicked, this,
            [] { vq::ShowHelp(VQHelpWindow::kCopyProjectWizard); });
    connect(m_back, &QPushButton::clicked, this, &CVQExportWizard::Back);
    connect(m_next, &QPushButton::clicked, this, &CVQExportWizard::Next);
    connect(m_finish, &QPushButton::clicked, this, &CVQExportWizard::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch(1);
    for (QPushButton* button : {m_back, m_next, m_finish, cancel})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addWidget(m_checking); // a row of its own: the text is long in some languages
    layout->addLayout(buttons);
    setMinimumSize(640, 420); // a mounted folder's path and the target below it fit in their fields
    // Show and UpdateButtons touch every page and button, so the first page is shown only after
    // all of them exist.
    Show(VQPage::kWelcome);
    // The count starts at once, so it is usually done by the time the device page is reached.
    CountStoredBytes();
}

bool CVQExportWizard::Busy() const {
    // Busy covers both workers, while UpdateButtons and Next look only at m_check.
    return m_check->Running() || m_countBytes->Running();
}

// "Required space" adds the stored bytes of the ticked groups: a look at every stored file,
// which may take a while on a large copy or a slow disk.
void CVQExportWizard::CountStoredBytes() {
    // The file list is taken here, before the worker starts, and moved into it. The worker only
    // computes the totals; the closure it returns is what stores them and refreshes the boxes and
    // the required space.
    m_countBytes->Start([this, files = vq::StoredFileList(m_doc)]() -> std::function<void()> {
        const std::map<int, std::uint64_t> bytes = vq::StoredBytesByGroup(files);
        return [this, bytes] {
            m_groupBytes = bytes;
            m_bytesCounted = true;
            UpdateDeviceBoxes();
        };
    });
}

void CVQExportWizard::ShowChecking(int textId) {
    m_checking->setText(vq::UiText(textId));
}

// --- Pages ----------------------------------------------------------------------------------

QWidget* CVQExportWizard::WelcomePage() {
    return Column(this, {Text(IDS_EXPW_WELCOME, this, true), Text(IDS_EXPW_WELCOME_TEXT, this),
                         Text(IDS_EXPW_WELCOME_MORE, this)});
}

QWidget* CVQExportWizard::KindPage() {
    // m_choices is indexed by VQChoice values throughout, so this order must follow VQChoice's
    // order: the archive button, for one, is found at index VQChoice::kArchive.
    const std::array<int, 7> texts = {
        IDS_EXPW_KIND_FOLDER, IDS_EXPW_KIND_PUT,    IDS_EXPW_KIND_TEXT, IDS_EXPW_KIND_SITEMAP,
        IDS_EXPW_KIND_APP,    IDS_EXPW_KIND_DEVICE, IDS_EXPW_KIND_CARD};
    auto* group = new QButtonGroup(this);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        m_choices[i] = new QRadioButton(vq::UiText(texts[i]), this);
        group->addButton(m_choices[i]);
    }
    // A text file of the files' information and a sitemap are not offered.
    m_choices[static_cast<int>(VQChoice::kTextFile)]->setEnabled(false);
    m_choices[static_cast<int>(VQChoice::kSitemap)]->setEnabled(false);
    m_archiveKind = new QComboBox(this);
    m_archiveKind->addItem(vq::UiText(IDS_ZIP_EXPORT_ARCHIVE), kZip);
    QRadioButton* archive = m_choices[static_cast<int>(VQChoice::kArchive)];
    // The archive list is enabled only while its radio button is checked.
    connect(archive, &QRadioButton::toggled, m_archiveKind, &QComboBox::setEnabled);
    // Checking a button emits toggled, so the connection above must already exist when the archive
    // button is the one checked here.
    m_choices[static_cast<int>(ChoiceHere())]->setChecked(true);
    // When another choice is checked, the archive button emitted nothing, so the list is disabled
    // here.
    m_archiveKind->setEnabled(archive->isChecked());
    vq::NameControl(m_archiveKind, archive->text());

    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Text(IDS_EXPW_KIND_PROMPT, page, true));
    for (std::size_t i = 0; i < m_choices.size(); ++i) {
        // The archive button shares its row with the archive list; each other choice gets a row of
        // its own.
        if (static_cast<VQChoice>(i) != VQChoice::kArchive) {
            layout->addWidget(m_choices[i]);
            continue;
        }
        auto* row = new QHBoxLayout;
        row->addWidget(m_choices[i]);
        row->addWidget(m_archiveKind);
        row->addStretch(1);
        layout->addLayout(row);
    }
    layout->addStretch(1);
    return page;
}

QWidget* CVQExportWizard::DevicePage() {
    // The device or the card is a mounted folder here: the user names it (typed or picked), and
    // the page shows the folder the copy goes into and the room left on that volume.
    m_mountCaption = new QLabel(this);
    m_mount = vq::TextField({}, this);
    m_mount->setObjectName(QStringLiteral("mountFolder"));
    // Named for the device until the chosen kind names it (the card's page says "Card folder").
    m_mount->setAccessibleName(AccessibleName(IDS_EXPW_DEVICE_FOLDER));
    m_mountCaption->setBuddy(m_mount);
    // Each edit of the mount folder looks at it again, which also refreshes the target, the free
    // space and whether Next is enabled.
    connect(m_mount, &QLineEdit::textChanged, this, &CVQExportWizard::UpdateMount);
    m_browseMount = new QPushButton(vq::UiText(IDS_EXPW_BROWSE), this);
    m_browseMount->setAutoDefault(false);
    connect(m_browseMount, &QPushButton::clicked, this, &CVQExportWizard::BrowseMount);
    m_mountHint = new QLabel(this);
    m_mountHint->setWordWrap(true);
    m_mountHint->setObjectName(QStringLiteral("mountHint"));
    m_deviceFolder = vq::TextField({}, this);
    m_deviceFolder->setReadOnly(true);
    m_deviceFolder->setObjectName(QStringLiteral("copyToFolder"));
    m_deviceFolder->setAccessibleName(AccessibleName(IDS_EXPW_COPY_TO_DIR));
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setAutoDefault(false);
    browse->setAccessibleName(AccessibleName(IDS_EXPW_COPY_TO_DIR));
    connect(browse, &QPushButton::clicked, this, &CVQExportWizard::BrowseDevice);
    m_freeCaption = new QLabel(this);
    m_free = new QLabel(this);
    m_required = new QLabel(this);
    m_copyAll = new QRadioButton(vq::UiText(IDS_EXPW_COPY_ALL), this);
    m_copySelected = new QRadioButton(vq::UiText(IDS_EXPW_COPY_SELECTED), this);
    auto* types = new QGridLayout;
    for (std::size_t i = 0; i < m_types.size(); ++i) {
        m_types[i] = new QCheckBox(vq::UiText(vq::kExportTypeBoxes[i].textId), this);
        // Three boxes to a row, so box 4 lands in row 1, column 1.
        types->addWidget(m_types[i], static_cast<int>(i / 3), static_cast<int>(i % 3));
        // Each tick recomputes the required space.
        connect(m_types[i], &QCheckBox::toggled, this, &CVQExportWizard::UpdateDeviceBoxes);
    }
    // Switching to "selected" unchecks "copy all", which emits toggled too, so this one connection
    // covers both radio buttons.
    connect(m_copyAll, &QRadioButton::toggled, this, &CVQExportWizard::UpdateDeviceBoxes);

    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Text(IDS_EXPW_DEVICE_PROMPT, page, true));
    auto* mountRow = new QHBoxLayout;
    mountRow->addWidget(m_mount, 1);
    mountRow->addWidget(m_browseMount);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_deviceFolder, 1);
    folderRow->addWidget(browse);
    auto* form = new QFormLayout;
    form->addRow(m_mountCaption, mountRow);
    form->addRow(m_mountHint);
    form->addRow(vq::UiText(IDS_EXPW_COPY_TO_DIR), folderRow);
    form->addRow(m_freeCaption, m_free);
    form->addRow(vq::UiText(IDS_EXPW_REQUIRED), m_required);
    layout->addLayout(form);
    layout->addWidget(m_copyAll);
    layout->addWidget(m_copySelected);
    auto* indent = new QHBoxLayout;
    indent->addSpacing(24);
    indent->addLayout(types, 1);
    layout->addLayout(indent);
    layout->addStretch(1);
    return page;
}

QWidget* CVQExportWizard::AdvancedPage() {
    m_reduce = new QCheckBox(vq::UiText(IDS_EXPW_REDUCE), this);
    // Built from the stored factor, so a stored 1 shows "2" while the box is off.
    m_factor = vq::ReduceFactorList(m_settings.scaleLevel, this);
    m_resize = new QCheckBox(vq::UiText(IDS_EXPW_RESIZE), this);
    // A scale level above 1 means reduction is on; LeaveAdvanced stores 1 when it is off.
    m_reduce->setChecked(m_settings.scaleLevel > 1);
    m_resize->setChecked(m_settings.scaleImages != 0);
    connect(m_reduce, &QCheckBox::toggled, this, &CVQExportWizard::UpdateAdvanced);
    // Run once here so that the factor list and the resize box start in step with the stored
    // state.
    UpdateAdvanced();

    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Text(IDS_EXPW_ADVANCED, page, true));
    auto* row = new QHBoxLayout;
    row->addWidget(m_reduce);
    row->addWidget(m_factor);
    row->addWidget(new QLabel(vq::UiText(IDS_EXPW_TIMES), page));
    row->addStretch(1);
    layout->addLayout(row);
    layout->addWidget(m_resize);
    layout->addStretch(1);
    return page;
}

QWidget* CVQExportWizard::FolderPage() {
    m_folderPrompt = new QLabel(this);
    m_folderPrompt->setWordWrap(true);
    QFont font = m_folderPrompt->font();
    font.setBold(true);
    m_folderPrompt->setFont(font);
    m_folderCaption = new QLabel(vq::UiText(IDS_EXPW_EXPORT_TO_DIR), this);
    m_folder = vq::TextField({}, this);
    m_folder->setObjectName(QStringLiteral("exportFolder"));
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    connect(browse, &QPushButton::clicked, this, &CVQExportWizard::BrowseFolder);
    m_password = vq::TextField({}, this, true);
    m_confirm = vq::TextField({}, this, true);
    m_copyProject = new QCheckBox(vq::UiText(IDS_ZIP_EXPORT_PROJECT_FILES), this);
    m_copyDownloaded = new QCheckBox(vq::UiText(IDS_ZIP_EXPORT_DOWNLOADED), this);
    // The ticks start from the stored flags, which LeaveFolder writes back as 0 or 1.
    m_copyProject->setChecked(m_settings.copyProject != 0);
    m_copyDownloaded->setChecked(m_settings.copyDownload != 0);
    // Next on the folder page needs at least one of these two ticked, so each toggle re-evaluates
    // it.
    for (QCheckBox* box : {m_copyProject, m_copyDownloaded})
        connect(box, &QCheckBox::toggled, this, &CVQExportWizard::UpdateButtons);
    connect(m_folder, &QLineEdit::textChanged, this, &CVQExportWizard::UpdateButtons);

    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_folderPrompt);
    auto* row = new QHBoxLayout;
    m_folderCaption->setBuddy(m_folder); // its text, folder or archive, names the field
    row->addWidget(m_folderCaption);
    row->addWidget(m_folder, 1);
    row->addWidget(browse);
    layout->addLayout(row);
    m_zip = new QGroupBox(vq::UiText(IDS_ZIP_EXPORT_ARCHIVE), page);
    auto* zipForm = new QFormLayout(m_zip);
    zipForm->addRow(vq::UiText(IDS_ZIP_EXPORT_PASSWORD), m_password);
    zipForm->addRow(vq::UiText(IDS_ZIP_EXPORT_CONFIRM), m_confirm);
    auto* note = new QLabel(vq::UiText(IDS_ZIP_EXPORT_PASSWORD_NOTE), m_zip);
    note->setWordWrap(true);
    zipForm->addRow(note);
    auto* files = new QGroupBox(vq::UiText(IDS_ZIP_EXPORT_FILES), page);
    auto* filesLayout = new QVBoxLayout(files);
    filesLayout->addWidget(m_copyProject);
    filesLayout->addWidget(m_copyDownloaded);
    layout->addWidget(files);
    layout->addWidget(m_zip);
    layout->addStretch(1);
    return page;
}

QWidget* CVQExportWizard::AppPage() {
    // The field starts with the stored address, which is written back only after the app has
    // accepted it.
    m_appAddress = vq::TextField(m_settings.appAddress, this);
    m_appAddress->setObjectName(QStringLiteral("appAddress"));
    auto* links = new QLabel(this);
    // The app's pages in the store; the system browser opens them.
    links->setText(
        QStringLiteral("<a href=\"https://apps.apple.com/search?term=Lumora\">%1</a>"
                       "&nbsp;&nbsp;&nbsp;"
                       "<a href=\"https://apps.apple.com/search?term=Lumora%20Lite\">%2</a>")
            .arg(vq::UiText(IDS_EXPW_APP_LUMORA).toHtmlEscaped(),
                 vq::UiText(IDS_EXPW_APP_LITE).toHtmlEscaped()));
    // The links are opened by the system browser and not handled by the wizard.
    links->setOpenExternalLinks(true);
    connect(m_appAddress, &QLineEdit::textChanged, this, &CVQExportWizard::UpdateButtons);
    auto* row = new QHBoxLayout;
    auto* appCaption = new QLabel(vq::UiText(IDS_EXPW_APP_URL), this);
    appCaption->setBuddy(m_appAddress);
    row->addWidget(appCaption);
    row->addWidget(m_appAddress, 1);

    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Text(IDS_EXPW_APP_IMPORTANT, page, true));
    layout->addWidget(Text(IDS_EXPW_APP_NOTE, page));
    layout->addWidget(links);
    layout->addSpacing(8);
    layout->addWidget(Text(IDS_EXPW_APP_STEPS, page, true));
    for (int step :
         {IDS_EXPW_APP_STEP1, IDS_EXPW_APP_STEP2, IDS_EXPW_APP_STEP3, IDS_EXPW_APP_STEP4})
        layout->addWidget(Text(step, page));
    layout->addLayout(row);
    layout->addStretch(1);
    return page;
}

QWidget* CVQExportWizard::FinishPage() {
    // Save-only mode says that the choices are kept, not that the export starts.
    const bool save = m_mode == VQMode::kSaveOnly;
    m_ready = Text(save ? IDS_EXPW_READY_SAVE : IDS_EXPW_READY_EXPORT, this, true);
    m_readyText = Text(save ? IDS_EXPW_READY_SAVE_TEXT : IDS_EXPW_READY_EXPORT_TEXT, this);
    return Column(this, {m_ready, m_readyText});
}

// --- Moving between pages -------------------------------------------------------------------

CVQExportWizard::VQPage CVQExportWizard::NextOf(VQPage page) const {
    // The branch reads the kind LeaveKind stored, not the radio buttons, so it follows what was
    // chosen when the kind page was left.
    const int kind = m_settings.copyPrTo;
    switch (page) {
    case VQPage::kWelcome:
        return VQPage::kKind;
    case VQPage::kKind:
        // The device and the card go through the device page and then the advanced page; every
        // other kind goes to its own page. The advanced, folder and app pages all lead to the
        // finish page.
        if (kind == kDevice || kind == kCard)
            return VQPage::kDevice;
        return kind == kApp ? VQPage::kApp : VQPage::kFolder;
    case VQPage::kDevice:
        return VQPage::kAdvanced;
    default:
        return VQPage::kFinish;
    }
}

void CVQExportWizard::Next() {
    // A Next that arrives while a check runs, such as through the default button, is ignored.
    if (m_check->Running())
        return;
    switch (m_page) {
    case VQPage::kKind:
        LeaveKind(); // goes on by itself once the drive is checked
        return;
    case VQPage::kDevice:
        LeaveDevice();
        break;
    case VQPage::kAdvanced:
        LeaveAdvanced();
        break;
    case VQPage::kFolder:
        // A refused ZIP password keeps the folder page.
        if (!LeaveFolder())
            return;
        break;
    case VQPage::kApp:
        LeaveApp(); // goes on by itself once the app has answered
        return;
    default:
        break;
    }
    GoOn();
}

void CVQExportWizard::GoOn() {
    // m_path records each page that was left, so Back retraces the route actually taken instead of
    // recomputing NextOf, whose answer depends on the kind stored now.
    m_path.push_back(m_page);
    Show(NextOf(m_page));
}

void CVQExportWizard::Back() {
    if (m_path.empty() || m_check->Running())
        return;
    if (m_page == VQPage::kDevice)
        LeaveDevice(); // the folder typed or picked is offered again on the way back
    const VQPage previous = m_path.back();
    m_path.pop_back();
    Show(previous);
}

void CVQExportWizard::StartAtApp() {
    m_choices[static_cast<int>(VQChoice::kApp)]->setChecked(true);
    m_settings.copyPrTo = kApp;
    // The path is filled in as if the user had come this way, so Back leads to the kind page and
    // then to the welcome page.
    m_path = {VQPage::kWelcome, VQPage::kKind};
    Show(VQPage::kApp);
}

void CVQExportWizard::Show(VQPage page) {
    m_page = page;
    // EnterFolder runs on every visit, also on the way back, so the prompt, the caption and the
    // ZIP box follow the kind stored now.
    if (page == VQPage::kFolder)
        EnterFolder();
    m_pages->setCurrentIndex(static_cast<int>(page));
    UpdateButtons();
}

void CVQExportWizard::UpdateButtons() {
    // While the app or a drive is checked the page waits for the answer; Cancel and Help stay.
    const bool checking = m_check->Running();
    m_pages->setEnabled(!checking);
    m_back->setEnabled(!m_path.empty() && !checking);
    const bool last = m_page == VQPage::kFinish;
    // Pages without a field to fill, such as the welcome, kind and advanced pages, are always
    // ready.
    bool ready = true;
    if (m_page == VQPage::kFolder)
        ready = !m_folder->text().trimmed().isEmpty() &&
                (m_copyProject->isChecked() || m_copyDownloaded->isChecked());
    else if (m_page == VQPage::kApp)
        ready = !m_appAddress->text().trimmed().isEmpty();
    else if (m_page == VQPage::kDevice)
        ready = m_mountError == 0;
    // The finish page has no Next; Finish is enabled only there, and both wait while a check runs.
    m_next->setEnabled(!last && ready && !checking);
    m_finish->setEnabled(last && !checking);
    (last ? m_finish : m_next)->setDefault(true);
}

// --- The kind page --------------------------------------------------------------------------

// The stored kind's choice, unless it is the device or the card and no mounted folder is known
// for it: the folder copy, which works on any machine, is offered then.
CVQExportWizard::VQChoice CVQExportWizard::ChoiceHere() const {
    const VQChoice stored = ChoiceOf(m_settings.copyPrTo);
    // When the stored kind cannot be used with the option deviceRoot, the folder choice is checked
    // instead.
    return vq::KindUsableHere(m_settings, m_doc.Options().deviceRoot) ? stored : VQChoice::kFolder;
}

// A drive may be slow to answer (a card reader waking up, a network mount): it is looked at on
// a thread of its own, and then goes on.
void CVQExportWizard::CheckDrive(std::function<void(const CVQDriveLook&)> then) {
    ShowChecking(IDS_EXPW_CHECKING_DRIVE);
    // A mount folder left on the device page earlier wins over the option.
    const std::string root = m_deviceRoot.empty() ? m_doc.Options().deviceRoot : m_deviceRoot;
    m_check->Start(
        [this, settings = m_settings, root, then = std::move(then)]() -> std::function<void()> {
            const CVQDriveLook look = vq::LookAtDrive(settings, root);
            return [then, look] { then(look); };
        });
}

void CVQExportWizard::LeaveKind() {
    // The radio buttons are in one group, so at most one is checked and its kind is the one
    // stored.
    for (std::size_t i = 0; i < m_choices.size(); ++i)
        if (m_choices[i]->isChecked())
            m_settings.copyPrTo = KindOf(static_cast<VQChoice>(i));
    // ZIP needs an item in the archive list; without one the kind falls back to the folder copy.
    if (m_settings.copyPrTo == kZip && m_archiveKind->currentIndex() < 0)
        m_settings.copyPrTo = kFolder;
    const int kind = m_settings.copyPrTo;
    if (kind != kDevice && kind != kCard) {
        GoOn();
        return;
    }
    // The page moves on only after the drive's answer; when the user cancels the message, the kind
    // page stays.
    CheckDrive([this](const CVQDriveLook& look) {
        if (KindChecked(look)) {
            EnterDevice(look);
            GoOn();
        }
    });
}

bool CVQExportWizard::KindChecked(const CVQDriveLook& look) {
    // Any free space counts as found. Zero means neither device nor reader was seen, and the user
    // can still go on with OK.
    if (look.freeSpace != 0)
        return true;
    const int text = m_settings.copyPrTo == kDevice ? IDS_DEVICE_NO_DEVICE : IDS_DEVICE_NO_READER;
    return vq::MessageBox(this, vq::UiText(text), QMessageBox::Information,
                          QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

// --- The device page ------------------------------------------------------------------------

void CVQExportWizard::EnterDevice(const CVQDriveLook& look) {
    const bool device = m_settings.copyPrTo == kDevice;
    m_mountCaption->setText(vq::UiText(device ? IDS_EXPW_DEVICE_FOLDER : IDS_EXPW_CARD_FOLDER));
    m_mount->setAccessibleName(
        AccessibleName(device ? IDS_EXPW_DEVICE_FOLDER : IDS_EXPW_CARD_FOLDER));
    m_browseMount->setAccessibleName(
        vq::UiText(device ? IDS_EXPW_CHOOSE_DEVICE : IDS_EXPW_CHOOSE_CARD));
    m_freeCaption->setText(vq::UiText(device ? IDS_EXPW_FREE_DEVICE : IDS_EXPW_FREE_CARD));
    {
        // Blocked so that setting the text does not call UpdateMount; the call below does it once.
        const QSignalBlocker quiet(m_mount);
        m_mount->setText(QString::fromStdString(look.mount));
    }
    UpdateMount();

    const int mask = m_settings.fileTypeMask;
    (mask == kAllTypes ? m_copyAll : m_copySelected)->setChecked(true);
    for (std::size_t i = 0; i < m_types.size(); ++i) {
        // Blocked so that each tick does not recompute the required space; the call below does it
        // once.
        const QSignalBlocker quiet(m_types[i]);
        m_types[i]->setChecked((mask & vq::kExportTypeBoxes[i].bits) != 0);
    }
    UpdateDeviceBoxes();
}

// The mounted folder as typed or picked: the target below it, the room left on its volume, and
// why it cannot be used, if so. Next waits for a folder that can be written.
void CVQExportWizard::UpdateMount() {
    const std::string mount = m_mount->text().trimmed().toStdString();
    // error is an errno value (0 when the folder can be used), shown with strerror below; target
    // is the folder the copy goes into.
    const CVQMountLook look = vq::LookAtMount(m_settings, mount);
    m_mountError = look.error;
    m_deviceFolder->setText(QString::fromStdString(look.target));
    m_deviceFolder->setToolTip(m_deviceFolder->text());
    const bool device = m_settings.copyPrTo == kDevice;
    // The hint's text is set for an empty or a failing folder, but the hint is visible only while
    // the error is nonzero.
    if (mount.empty())
        m_mountHint->setText(vq::UiText(device ? IDS_EXPW_DEVICE_HINT : IDS_EXPW_CARD_HINT));
    else if (m_mountError != 0)
        m_mountHint->setText(QString::fromStdString(
            VQFormat(IDS_EXPORT_FOLDER_UNUSABLE, mount.c_str(), std::strerror(m_mountError))));
    m_mountHint->setVisible(m_mountError != 0);
    // The free space is shown only for a usable folder.
    m_free->setText(m_mountError == 0 ? Megabytes(look.freeSpace) : QString());
    UpdateButtons();
}

void CVQExportWizard::UpdateDeviceBoxes() {
    // Until the count is in, the boxes follow only "copy all" and the required space reads as
    // calculating; the closure from CountStoredBytes calls this again once the totals are stored.
    if (!m_bytesCounted) {
        for (QCheckBox* box : m_types)
            box->setEnabled(!m_copyAll->isChecked());
        m_required->setText(vq::UiText(IDS_EXPW_CALCULATING));
        return;
    }
    std::uint64_t required = 0;
    for (std::size_t i = 0; i < m_types.size(); ++i) {
        std::uint64_t bytes = 0;
        bool stored = false;
        // A stored group adds to every box whose bits it shares; Java files, for instance, count
        // toward the "Other" box together with archives.
        for (const auto& [group, size] : m_groupBytes)
            if (group & vq::kExportTypeBoxes[i].bits) {
                bytes += size;
                stored = true;
            }
        // A group with no stored file has nothing to copy.
        if (!stored) {
            // Blocked so that the untick does not call this method again.
            const QSignalBlocker quiet(m_types[i]);
            m_types[i]->setChecked(false);
        }
        m_types[i]->setEnabled(stored && !m_copyAll->isChecked());
        // With "copy all" every group counts whether ticked or not: HTML at 2 MB ticked and Audio
        // at 5 MB unticked give 7 MB under "copy all" and 2 MB otherwise.
        if (m_copyAll->isChecked() || m_types[i]->isChecked())
            required += bytes;
    }
    m_required->setText(Megabytes(required));
}

void CVQExportWizard::LeaveDevice() {
    // Boxes unticked because their groups have no files add no bits to the mask.
    m_settings.fileTypeMask = m_copyAll->isChecked() ? kAllTypes : vq::TypeMask(m_types);
    const std::string mount = m_mount->text().trimmed().toStdString();
    if (m_settings.copyPrTo == kDevice) {
        // For the device only the mount is kept, handed back through DeviceRoot; the destination
        // is the device path of the chosen storage, not a path below the mount.
        m_deviceRoot = mount;
        m_settings.copyPrDirName = vq::DevicePath(m_settings.storageName);
        return;
    }
    // The card's folder is kept as it is written; its drive letter too while it has one, for
    // the exports that go by the letter.
    m_settings.copyPrDirName = vq::ExportTargetFolder(m_settings, mount);
    // The drive letter is taken from the mount folder as well.
    m_settings.readerDrive = vq::ReaderDriveAt(mount);
}

// "...": the device's storage (its main memory or one of its cards), or the card reader's
// drive among the mounted ones.
void CVQExportWizard::BrowseDevice() {
    const std::string mount = m_mount->text().trimmed().toStdString();
    if (m_settings.copyPrTo == kDevice) {
        // SelectStorage looks for cards below the typed mount folder; the storage name it sets
        // changes the target, so the mount is looked at again.
        if (vq::SelectStorage(this, mount, m_settings))
            UpdateMount();
        return;
    }
    if (vq::SelectReaderDrive(this, m_settings))
        m_mount->setText(QString::fromStdString(vq::CardOf(vq::CardFolderOf(m_settings))));
}

// "Browse...": the mounted folder of the device or the card.
void CVQExportWizard::BrowseMount() {
    QString start = m_mount->text().trimmed();
    if (start.isEmpty()) {
        const std::string media = vq::MountSearchStart();
        // The home folder is the start when no usual mount place is found.
        start = media.empty() ? QDir::homePath() : QString::fromStdString(media);
    }
    const bool device = m_settings.copyPrTo == kDevice;
    const QString chosen = QFileDialog::getExistingDirectory(
        this, vq::UiText(device ? IDS_EXPW_CHOOSE_DEVICE : IDS_EXPW_CHOOSE_CARD), start);
    // An empty result means the dialog was cancelled, and the field keeps its text.
    if (!chosen.isEmpty())
        m_mount->setText(chosen);
}

// --- The advanced page ----------------------------------------------------------------------

void CVQExportWizard::UpdateAdvanced() {
    // Pictures are shrunk with the program's own picture library, which is always there.
    m_factor->setEnabled(m_reduce->isChecked());
    // Resizing pictures only applies while reduction is on.
    m_resize->setEnabled(m_reduce->isChecked());
}

void CVQExportWizard::LeaveAdvanced() {
    const int factor = m_factor->currentData().toInt();
    // factor >= 2 also covers a list with no current item, whose data converts to 0.
    const bool reduce = m_reduce->isChecked() && factor >= 2;
    m_settings.scaleLevel = reduce ? factor : 1;
    // Resizing is stored as on only together with reduction, so a ticked but disabled resize box
    // stores 0.
    m_settings.scaleImages = reduce && m_resize->isChecked() ? 1 : 0;
}

// --- The folder page ------------------------------------------------------------------------

void CVQExportWizard::EnterFolder() {
    const bool zip = m_settings.copyPrTo == kZip;
    m_folderPrompt->setText(vq::UiText(zip ? IDS_ZIP_EXPORT_PROMPT : IDS_EXPW_FOLDER_PROMPT));
    m_folderCaption->setText(vq::UiText(zip ? IDS_ZIP_EXPORT_FILE : IDS_EXPW_EXPORT_TO_DIR));
    m_zip->setVisible(zip);
    // A device path or an archive name is not a folder to offer, and the other way round.
    const QString stored = QString::fromStdString(m_settings.copyPrDirName);
    // The stored destination is offered only if it fits the kind: a ZIP needs a .zip name, a
    // folder copy must not have one, and a path starting with a backslash or holding ":\" fits
    // neither.
    const bool archiveName = stored.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive);
    const bool fits =
        !stored.startsWith('\\') && !stored.contains(QStringLiteral(":\\")) && archiveName == zip;
    // An empty field takes the stored name when it fits. When the stored name does not fit, the
    // field is cleared even if it holds typed text, so after switching between folder and ZIP the
    // other kind's name is not kept.
    if (m_folder->text().isEmpty() || !fits)
        m_folder->setText(fits ? stored : QString());
    // A new archive is offered beside the project file, named like it.
    if (zip && m_folder->text().isEmpty() && !m_doc.PathName().empty()) {
        const QFileInfo project(QString::fromStdString(m_doc.PathName()));
        // A project file "notes.prj" gives "notes.zip" in the same folder.
        m_folder->setText(
            project.absoluteDir().absoluteFilePath(project.completeBaseName() + ".zip"));
    }
    // The stored password is filled in only into an empty field, so one typed before a Back is
    // kept.
    if (zip && m_password->text().isEmpty())
        m_password->setText(QString::fromStdString(m_settings.copyPrZipPassword));
}

void CVQExportWizard::BrowseFolder() {
    QString chosen;
    if (m_settings.copyPrTo == kZip)
        chosen = QFileDialog::getSaveFileName(this, vq::UiText(IDS_ZIP_EXPORT_TITLE),
                                              m_folder->text(), vq::UiText(IDS_ZIP_EXPORT_FILTER));
    else
        chosen = QFileDialog::getExistingDirectory(this, vq::UiText(IDS_EXPW_CHOOSE_FOLDER),
                                                   m_folder->text());
    if (!chosen.isEmpty())
        m_folder->setText(chosen);
}

bool CVQExportWizard::LeaveFolder() {
    if (m_settings.copyPrTo == kZip) {
        // CheckZipPassword returns the string id of the refusal, or 0 when the pair is accepted.
        const int refusal =
            vq::CheckZipPassword(m_password->text().toStdString(), m_confirm->text().toStdString());
        if (refusal) {
            vq::MessageBox(this, vq::UiText(refusal), QMessageBox::Critical);
            // Focus goes to the confirmation so that it can be typed again.
            m_confirm->setFocus();
            return false;
        }
        m_settings.copyPrZipPassword = m_password->text().toStdString();
    } else {
        // A folder copy keeps no ZIP password from an earlier archive export.
        m_settings.copyPrZipPassword.clear();
    }
    m_settings.copyPrDirName = m_folder->text().trimmed().toStdString();
    m_settings.copyProject = m_copyProject->isChecked() ? 1 : 0;
    m_settings.copyDownload = m_copyDownloaded->isChecked() ? 1 : 0;
    return true;
}

// --- The app page ---------------------------------------------------------------------------

// The app answers over the network, slowly or not at all: the wizard asks it on a thread of its
// own and shows that it is checking; Cancel ends the wait.
void CVQExportWizard::LeaveApp() {
    const std::string address = m_appAddress->text().trimmed().toStdString();
    ShowChecking(IDS_EXPW_CHECKING_APP);
    // Shared by the worker and the stop function, so the project lives until both are done with
    // it.
    auto project = std::make_shared<CVQCheckProject>(m_doc);
    m_check->Start(
        [this, project, address]() -> std::function<void()> {
            const VQAppCheck check = CVQAppUpload::Check(project->project, address);
            // The address is captured by value, so the address that gets stored is the one that
            // was checked, even if the field changed meanwhile.
            return [this, check, address] { AppChecked(check, address); };
        },
        [project] { project->project.Run().stopRequest.Set(); });
}

void CVQExportWizard::AppChecked(VQAppCheck check, const std::string& address) {
    switch (check) {
    // On a refusal the app page stays and the address is not stored.
    case VQAppCheck::kUnreachable:
        vq::MessageBox(this, vq::UiText(IDS_UPLOAD_CANT_CONNECT), QMessageBox::Critical);
        return;
    case VQAppCheck::kTooOld:
        vq::MessageBox(this, vq::UiText(IDS_UPLOAD_OLD_APP), QMessageBox::Critical);
        return;
    case VQAppCheck::kAccepts:
        break;
    }
    m_settings.appAddress = address;
    GoOn();
}

void CVQExportWizard::accept() {
    if (m_check->Running())
        return;
    // The scale level at Finish becomes the previous one; ExportProject takes the previous level
    // for the export from the settings as they were before the wizard.
    m_settings.prevScaleLevel = m_settings.scaleLevel;
    QDialog::accept();
}

void CVQExportWizard::reject() {
    // Both workers are dropped before closing, since Cancel stays enabled while they run.
    m_check->Drop();
    m_countBytes->Drop();
    QDialog::reject();
}
