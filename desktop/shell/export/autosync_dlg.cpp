// The AutoSync settings' fields.
#include "desktop/shell/export/autosync_dlg.h"

#include "core/export/export_request.h"
#include "core/project/file_types.h"
#include "core/resources/string_ids.h"
#include "desktop/shell/dialogs/dialog_buttons.h"
#include "desktop/shell/dialogs/form_fields.h"
#include "desktop/shell/export/export_choices.h"
#include "desktop/shell/ui_text.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The two copyPrTo values this dialog accepts: 1 for the handheld device, 2 for the card reader.
constexpr int kDevice = 1;
constexpr int kCard = 2;

} // namespace

// The dialog edits its own copy of the settings. The radio handler, Browse and accept all write
// into m_settings.
CVQAutoSyncDlg::CVQAutoSyncDlg(const CVQPrjSettings& settings, std::string deviceRoot,
                               QWidget* parent)
    : QDialog(parent), m_settings(settings), m_deviceRoot(std::move(deviceRoot)) {
    setWindowTitle(vq::UiText(IDS_SYNC_TITLE));
    // Only the handheld and the card reader take part in AutoSync.
    if (m_settings.copyPrTo != kCard)
        m_settings.copyPrTo = kDevice;

    auto* target = new QGroupBox(vq::UiText(IDS_SYNC_COPY_TO), this);
    m_handheld = new QRadioButton(vq::UiText(IDS_SYNC_HANDHELD), target);
    m_card = new QRadioButton(vq::UiText(IDS_SYNC_CARD), target);
    (m_settings.copyPrTo == kCard ? m_card : m_handheld)->setChecked(true);
    m_folder = vq::TextField({}, target);
    // The folder field is read-only; only Browse, through ShowFolder, changes what it shows.
    m_folder->setReadOnly(true);
    m_folder->setMinimumWidth(260);
    auto* browse = new QPushButton(QStringLiteral("..."), target);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(vq::UiText(IDS_EXPW_COPY_TO_DIR), target));
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(browse);
    auto* targetLayout = new QVBoxLayout(target);
    targetLayout->addWidget(m_handheld);
    targetLayout->addWidget(m_card);
    targetLayout->addLayout(folderRow);

    auto* files = new QGroupBox(this);
    m_copyAll = new QRadioButton(vq::UiText(IDS_EXPW_COPY_ALL), files);
    m_copySelected = new QRadioButton(vq::UiText(IDS_EXPW_COPY_SELECTED), files);
    // "All" is checked only when the mask equals kGroupAll exactly. The type boxes below still
    // show the mask's bits either way.
    const bool all = m_settings.fileTypeMask == vq::kGroupAll;
    (all ? m_copyAll : m_copySelected)->setChecked(true);
    auto* types = new QGridLayout;
    for (std::size_t i = 0; i < m_types.size(); ++i) {
        m_types[i] = new QCheckBox(vq::UiText(vq::kExportTypeBoxes[i].textId), files);
        m_types[i]->setChecked((m_settings.fileTypeMask & vq::kExportTypeBoxes[i].bits) != 0);
        // Three boxes per row; for example, box 4 goes to row 1, column 1.
        types->addWidget(m_types[i], static_cast<int>(i / 3), static_cast<int>(i % 3));
    }
    auto* filesLayout = new QVBoxLayout(files);
    filesLayout->addWidget(m_copyAll);
    filesLayout->addWidget(m_copySelected);
    auto* indent = new QHBoxLayout;
    indent->addSpacing(24);
    indent->addLayout(types, 1);
    filesLayout->addLayout(indent);

    m_reduce = new QCheckBox(vq::UiText(IDS_EXPW_REDUCE), this);
    m_factor = vq::ReduceFactorList(m_settings.scaleLevel, this);
    // Reduce starts checked only when the stored scale level is above 1.
    m_reduce->setChecked(m_settings.scaleLevel > 1);
    m_resize = new QCheckBox(vq::UiText(IDS_EXPW_RESIZE), this);
    m_resize->setChecked(m_settings.scaleImages != 0);
    auto* reduceRow = new QHBoxLayout;
    reduceRow->addWidget(m_reduce);
    reduceRow->addWidget(m_factor);
    reduceRow->addWidget(new QLabel(vq::UiText(IDS_EXPW_TIMES), this));
    reduceRow->addStretch(1);

    QDialogButtonBox* buttons = vq::OkCancelButtons(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(target);
    layout->addWidget(files);
    layout->addLayout(reduceRow);
    layout->addWidget(m_resize);
    layout->addWidget(buttons);

    connect(browse, &QPushButton::clicked, this, &CVQAutoSyncDlg::Browse);
    // The two radio buttons share a parent and exclude each other, so this handler also fires when
    // the card is picked. It records the target and redraws the folder for it.
    connect(m_handheld, &QRadioButton::toggled, this, [this](bool handheld) {
        m_settings.copyPrTo = handheld ? kDevice : kCard;
        ShowFolder();
    });
    // Toggling Copy Selected also toggles Copy All, and Reduce controls the factor list and the
    // resize box, so these two signals cover every enabling change.
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{m_copyAll, m_reduce})
        connect(button, &QAbstractButton::toggled, this, &CVQAutoSyncDlg::UpdateBoxes);
    // These calls fill the folder and set the enabled states once for the initial settings.
    ShowFolder();
    UpdateBoxes();
}

void CVQAutoSyncDlg::ShowFolder() {
    m_folder->setText(vq::ShownDeviceFolder(m_settings, m_deviceRoot));
}

void CVQAutoSyncDlg::UpdateBoxes() {
    for (QCheckBox* box : m_types)
        box->setEnabled(!m_copyAll->isChecked());
    m_factor->setEnabled(m_reduce->isChecked());
    m_resize->setEnabled(m_reduce->isChecked());
}

void CVQAutoSyncDlg::Browse() {
    // The device gets a storage choice under the device root, and the card gets a reader drive.
    // The field is refreshed only when something was chosen.
    const bool chosen = m_settings.copyPrTo == kDevice
                            ? vq::SelectStorage(this, m_deviceRoot, m_settings)
                            : vq::SelectReaderDrive(this, m_settings);
    if (chosen)
        ShowFolder();
}

void CVQAutoSyncDlg::accept() {
    // "Selected" stores the mask built from the checked type boxes.
    m_settings.fileTypeMask = m_copyAll->isChecked() ? vq::kGroupAll : vq::TypeMask(m_types);
    const bool reduce = m_reduce->isChecked();
    // Without Reduce, the level is 1 and resize is off, whatever the factor list and the resize
    // box show.
    m_settings.scaleLevel = reduce ? m_factor->currentData().toInt() : 1;
    m_settings.scaleImages = reduce && m_resize->isChecked() ? 1 : 0;
    // The device keeps its device path; the card its folder as shown.
    m_settings.copyPrDirName = m_settings.copyPrTo == kDevice
                                   ? vq::DevicePath(m_settings.storageName)
                                   : m_folder->text().toStdString();
    QDialog::accept();
}
