// The ZIP export's questions.
#include "desktop/shell/dialogs/zip_export_dlg.h"

#include "desktop/export/privacy.h"
#include "desktop/resources/string_ids.h"
#include "desktop/shell/dialogs/form_fields.h"
#include "desktop/shell/message_box.h"
#include "desktop/shell/ui_text.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CVQZipExportDlg::CVQZipExportDlg(const CVQZipExport& how, const QString& suggestedPath,
                                 QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(vq::UiText(IDS_ZIP_EXPORT_TITLE));
    // A file name saved in the export settings wins, and the suggested path is used only when none
    // was saved.
    const QString file =
        how.archivePath.empty() ? suggestedPath : QString::fromStdString(how.archivePath);
    m_file = vq::TextField(file.toStdString(), this);
    m_file->setMinimumWidth(360);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    connect(browse, &QPushButton::clicked, this, &CVQZipExportDlg::Browse);
    m_project = new QCheckBox(vq::UiText(IDS_ZIP_EXPORT_PROJECT_FILES), this);
    m_project->setChecked(how.copyProject);
    m_downloaded = new QCheckBox(vq::UiText(IDS_ZIP_EXPORT_DOWNLOADED), this);
    m_downloaded->setChecked(how.copyDownloaded);
    // The confirmation starts empty: a password from the settings is typed again to be kept.
    m_password = vq::TextField(how.password, this, true);
    m_confirm = vq::TextField({}, this, true);

    auto* prompt = new QLabel(vq::UiText(IDS_ZIP_EXPORT_PROMPT), this);
    prompt->setWordWrap(true);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(vq::UiText(IDS_ZIP_EXPORT_FILE), this));
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(browse);
    auto* files = new QGroupBox(vq::UiText(IDS_ZIP_EXPORT_FILES), this);
    auto* filesLayout = new QVBoxLayout(files);
    filesLayout->addWidget(m_project);
    filesLayout->addWidget(m_downloaded);
    auto* archive = new QGroupBox(vq::UiText(IDS_ZIP_EXPORT_ARCHIVE), this);
    auto* archiveLayout = new QFormLayout(archive);
    archiveLayout->addRow(vq::UiText(IDS_ZIP_EXPORT_PASSWORD), m_password);
    archiveLayout->addRow(vq::UiText(IDS_ZIP_EXPORT_CONFIRM), m_confirm);
    auto* note = new QLabel(vq::UiText(IDS_ZIP_EXPORT_PASSWORD_NOTE), archive);
    note->setWordWrap(true);
    archiveLayout->addRow(note);

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(vq::UiText(IDS_BUTTON_OK), QDialogButtonBox::AcceptRole);
    buttons->addButton(vq::UiText(IDS_BUTTON_CANCEL), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addLayout(fileRow);
    layout->addWidget(files);
    layout->addWidget(archive);
    layout->addWidget(buttons);

    // OK depends only on the file name and the two boxes, so the password fields are not
    // connected. The first UpdateOk call sets the starting state.
    connect(m_file, &QLineEdit::textChanged, this, &CVQZipExportDlg::UpdateOk);
    connect(m_project, &QCheckBox::toggled, this, &CVQZipExportDlg::UpdateOk);
    connect(m_downloaded, &QCheckBox::toggled, this, &CVQZipExportDlg::UpdateOk);
    UpdateOk();
}

// The save picker starts at the field's text. Cancel gives an empty path and leaves the field
// alone.
void CVQZipExportDlg::Browse() {
    const QString path = QFileDialog::getSaveFileName(
        this, vq::UiText(IDS_ZIP_EXPORT_TITLE), m_file->text(), vq::UiText(IDS_ZIP_EXPORT_FILTER));
    if (!path.isEmpty())
        m_file->setText(path);
}

void CVQZipExportDlg::UpdateOk() {
    // A blank or spaces-only name counts as empty: "   " with a box ticked still disables OK, and
    // so does a real name with both boxes cleared.
    m_ok->setEnabled(!m_file->text().trimmed().isEmpty() &&
                     (m_project->isChecked() || m_downloaded->isChecked()));
}

void CVQZipExportDlg::accept() {
    // CheckZipPassword returns a string id for the refusal, or 0 when the password and its
    // confirmation pass. A refusal keeps the dialog open with focus on the confirmation.
    const int refusal =
        vq::CheckZipPassword(m_password->text().toStdString(), m_confirm->text().toStdString());
    if (refusal) {
        vq::MessageBox(this, vq::UiText(refusal), QMessageBox::Critical);
        m_confirm->setFocus();
        return;
    }
    QDialog::accept();
}

CVQZipExport CVQZipExportDlg::Export() const {
    CVQZipExport how;
    // The path is trimmed, as in UpdateOk's check, while the password is taken exactly as typed.
    how.archivePath = m_file->text().trimmed().toStdString();
    how.password = m_password->text().toStdString();
    how.copyProject = m_project->isChecked();
    how.copyDownloaded = m_downloaded->isChecked();
    return how;
}
