// The "Privacy" page of the project settings.
#include "desktop/shell/settings/privacy_page.h"

#include "core/export/privacy.h"
#include "core/resources/string_ids.h"
#include "desktop/shell/ui_text.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// The two password fields use Password echo mode, so typed characters are hidden. Each control
// gets an object name, so it can be found by that name.
CVQPrivacyPage::CVQPrivacyPage(QWidget* parent) : QWidget(parent) {
    m_encryptProject = new QCheckBox(vq::UiText(IDS_PRIVACY_ENCRYPT_PROJECT), this);
    m_encryptProject->setObjectName(QStringLiteral("encryptProjectFiles"));
    m_encryptDownloaded = new QCheckBox(vq::UiText(IDS_PRIVACY_ENCRYPT_DOWNLOADED), this);
    m_encryptDownloaded->setObjectName(QStringLiteral("encryptDownloadedFiles"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("privacyPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_confirm = new QLineEdit(this);
    m_confirm->setObjectName(QStringLiteral("privacyConfirmation"));
    m_confirm->setEchoMode(QLineEdit::Password);
    auto* form = new QFormLayout;
    form->addRow(vq::UiText(IDS_PS_PRIVACY_PASSWORD), m_password);
    form->addRow(vq::UiText(IDS_PS_PRIVACY_CONFIRM), m_confirm);

    auto* how = new QGroupBox(vq::UiText(IDS_PRIVACY_HOW), this);
    auto* howLayout = new QVBoxLayout(how);
    // The explanation box holds two word-wrapped labels: one for what happens when the project is
    // closed and one for when it is opened.
    for (int id : {IDS_PRIVACY_HOW_CLOSE, IDS_PRIVACY_HOW_OPEN}) {
        auto* text = new QLabel(vq::UiText(id), how);
        text->setWordWrap(true);
        howLayout->addWidget(text);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_encryptProject);
    layout->addWidget(m_encryptDownloaded);
    layout->addLayout(form);
    layout->addWidget(how);
    layout->addStretch();
    // Ticking or clearing either box re-runs UpdateEnabled, so the password fields follow the
    // boxes while the page is open.
    for (QCheckBox* box : {m_encryptProject, m_encryptDownloaded})
        connect(box, &QCheckBox::toggled, this, &CVQPrivacyPage::UpdateEnabled);
}

void CVQPrivacyPage::Load(const CVQPrjSettings& settings) {
    m_encryptProject->setChecked(settings.encryptProjectFiles != 0);
    m_encryptDownloaded->setChecked(settings.encryptDownloadedFiles != 0);
    // Store passes the loaded password to CheckPrivacyPassword as the current one, so keeping that
    // password needs no confirmation.
    m_currentPassword = settings.privacyPassword;
    m_password->setText(QString::fromStdString(settings.privacyPassword));
    // The confirmation always starts empty, even when a password is already set.
    m_confirm->clear();
    // setChecked emits toggled only when the state actually changes, so the enabled state is set
    // here explicitly for the case where it doesn't.
    UpdateEnabled();
}

void CVQPrivacyPage::UpdateEnabled() {
    // The password fields are editable while either box is ticked.
    const bool on = m_encryptProject->isChecked() || m_encryptDownloaded->isChecked();
    m_password->setEnabled(on);
    m_confirm->setEnabled(on);
}

bool CVQPrivacyPage::Store(CVQPrjSettings& settings, CVQFieldError& error) const {
    const bool on = m_encryptProject->isChecked() || m_encryptDownloaded->isChecked();
    const std::string password = m_password->text().toStdString();
    // With both boxes clear, no check runs and privacyPassword is left as it was (see the guard
    // below).
    if (on) {
        if (const int refusal = vq::CheckPrivacyPassword(password, m_confirm->text().toStdString(),
                                                         m_currentPassword)) {
            // A non-zero result is a string id. IDS_NEED_PASSWORD puts the focus on the password
            // field, and any other refusal puts it on the confirmation field.
            error = {vq::UiText(refusal), refusal == IDS_NEED_PASSWORD ? m_password : m_confirm};
            return false;
        }
        // A password the opening question would refuse could never open the project again.
        if (!vq::PasswordIsAscii(password)) {
            error = {vq::UiText(IDS_PASSWORD_NOT_ASCII), m_password};
            return false;
        }
    }
    // Each box is stored as 1 or 0.
    settings.encryptProjectFiles = m_encryptProject->isChecked() ? 1 : 0;
    settings.encryptDownloadedFiles = m_encryptDownloaded->isChecked() ? 1 : 0;
    // With encryption off, the settings keep their old password rather than whatever the field
    // holds.
    if (on)
        settings.privacyPassword = password;
    return true;
}
