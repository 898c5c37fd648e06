// The connection wizard of the first start: how the computer reaches the Internet (directly, by a
// dial-up connection, or as the system's settings say), the dial-up entry with its user and
// password, and the proxy server, edited on a copy of the program options that Finish hands back.
#pragma once

#include "core/project/program_options.h"

#include <QWizard>

class CVQRas;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

class CVQConnectionWizard : public QWizard {
    Q_OBJECT

public:
    enum VQPageId { kWelcome, kDialUp, kProxy, kFinish };

    // Dial-up is offered only when ras says the system has it.
    CVQConnectionWizard(const CVQProgramOptions& options, CVQRas& ras, QWidget* parent = nullptr);

    // The copy with the pages' values.
    CVQProgramOptions Options() const;
    int nextId() const override;

private:
    QWizardPage* WelcomePage();
    QWizardPage* DialUpPage(CVQRas& ras);
    QWizardPage* ProxyPage();
    QWizardPage* FinishPage();
    int ConnType() const;
    void UpdateProxyFields();
    void ShowTitle(int page);

    CVQProgramOptions m_options;
    QRadioButton* m_kinds[3] = {};
    QComboBox* m_rasEntry = nullptr;
    QLineEdit* m_rasUser = nullptr;
    QLineEdit* m_rasPassword = nullptr;
    QCheckBox* m_useProxy = nullptr;
    QLineEdit* m_proxyAddress = nullptr;
    QSpinBox* m_proxyPort = nullptr;
    QLineEdit* m_ftpProxyAddress = nullptr;
    QSpinBox* m_ftpProxyPort = nullptr;
    QLineEdit* m_proxyUser = nullptr;
    QLineEdit* m_proxyPassword = nullptr;
};
