// "Privacy": whether the project's files and its downloaded files are kept encrypted while the
// project is closed, and the password, typed twice.
#pragma once

#include "desktop/shell/settings/settings_form.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;

class CVQPrivacyPage : public QWidget {
    Q_OBJECT

public:
    explicit CVQPrivacyPage(QWidget* parent = nullptr);

    void Load(const CVQPrjSettings& settings);
    // The boxes and the password into settings; with a box ticked the password must be given
    // (and confirmed unless it is the project's current one) in characters the "Enter
    // Password" question takes.
    bool Store(CVQPrjSettings& settings, CVQFieldError& error) const;

    QCheckBox* EncryptProject() const { return m_encryptProject; }
    QCheckBox* EncryptDownloaded() const { return m_encryptDownloaded; }
    QLineEdit* Password() const { return m_password; }
    QLineEdit* Confirmation() const { return m_confirm; }

private:
    void UpdateEnabled();

    QCheckBox* m_encryptProject;
    QCheckBox* m_encryptDownloaded;
    QLineEdit* m_password;
    QLineEdit* m_confirm;
    std::string m_currentPassword;
};
