// The connection wizard.
#include "desktop/shell/dialogs/connection_wizard.h"

#include "core/net/dial_up.h"
#include "core/resources/string_ids.h"
#include "desktop/shell/dialogs/form_fields.h"
#include "desktop/shell/help_launcher.h"
#include "desktop/shell/ui_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Window titles indexed by VQPageId, so their order must follow the enum; ShowTitle checks the
// range before indexing.
constexpr int kTitles[] = {IDS_CONNWIZ_WELCOME, IDS_CONNWIZ_DIALUP_TITLE, IDS_CONNWIZ_PROXY_TITLE,
                           IDS_CONNWIZ_FINISH_TITLE};

// Wrapped labels let the long explanatory texts fit the page width.
QLabel* Text(int id, QWidget* parent) {
    auto* label = new QLabel(vq::UiText(id), parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

CVQConnectionWizard::CVQConnectionWizard(const CVQProgramOptions& options, CVQRas& ras,
                                         QWidget* parent)
    : QWizard(parent), m_options(options) {
    setWizardStyle(QWizard::ClassicStyle);
    setOption(QWizard::HaveHelpButton);
    setOption(QWizard::HaveFinishButtonOnEarlyPages);
    setButtonText(QWizard::BackButton, vq::UiText(IDS_BUTTON_BACK));
    setButtonText(QWizard::NextButton, vq::UiText(IDS_BUTTON_NEXT));
    setButtonText(QWizard::FinishButton, vq::UiText(IDS_BUTTON_FINISH));
    setButtonText(QWizard::CancelButton, vq::UiText(IDS_BUTTON_CANCEL));
    setButtonText(QWizard::HelpButton, vq::UiText(IDS_BUTTON_HELP));
    // WelcomePage must run before DialUpPage, which disables one of the radio buttons WelcomePage
    // creates when dial-up is unavailable.
    setPage(kWelcome, WelcomePage());
    setPage(kDialUp, DialUpPage(ras));
    setPage(kProxy, ProxyPage());
    setPage(kFinish, FinishPage());
    connect(this, &QWizard::currentIdChanged, this, &CVQConnectionWizard::ShowTitle);
    connect(this, &QWizard::helpRequested, this,
            [] { vq::ShowHelp(VQHelpWindow::kConnectionWizard); });
    ShowTitle(kWelcome);
    // The check box's toggled signal fires only on later changes, so the proxy fields are enabled
    // or disabled once here to match its starting state.
    UpdateProxyFields();
}

QWizardPage* CVQConnectionWizard::WelcomePage() {
    auto* page = new QWizardPage(this);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Text(IDS_CONNWIZ_WELCOME_TEXT, page));
    const int kinds[] = {IDS_OPT_CONN_DIRECT, IDS_OPT_CONN_DIALUP, IDS_OPT_CONN_SYSTEM};
    // Button i is checked when the options' connection type equals i; the buttons share one page,
    // so they are mutually exclusive.
    for (int i = 0; i < 3; ++i) {
        m_kinds[i] = new QRadioButton(vq::UiText(kinds[i]), page);
        m_kinds[i]->setChecked(m_options.connType == i);
        layout->addWidget(m_kinds[i]);
    }
    // A stored connection type outside 0 to 2 checks no button, so the third, the system's
    // settings, becomes the default.
    if (ConnType() < 0)
        m_kinds[2]->setChecked(true);
    // The system's settings need nothing more: Finish takes them from this first page.
    page->setFinalPage(m_kinds[2]->isChecked());
    // Switching to or from the system's settings changes at once whether the first page counts as
    // final.
    connect(m_kinds[2], &QRadioButton::toggled, page, &QWizardPage::setFinalPage);
    layout->addStretch();
    return page;
}

QWizardPage* CVQConnectionWizard::DialUpPage(CVQRas& ras) {
    auto* page = new QWizardPage(this);
    m_rasEntry = new QComboBox(page);
    std::vector<std::string> entries;
    // The list is filled only when dial-up is available and its entries can be enumerated;
    // otherwise it stays empty.
    if (ras.IsAvailable() && ras.EnumEntries(entries))
        m_rasEntry->addItems(vq::ToQStringList(entries));
    // The entry of the options when the system still has it, else the first.
    const int current = m_rasEntry->findText(QString::fromStdString(m_options.rasEntry));
    m_rasEntry->setCurrentIndex(current >= 0 ? current : 0);
    m_rasUser = vq::TextField(m_options.rasUserId, page);
    m_rasPassword = vq::TextField(m_options.rasUserPsw, page, true);
    auto* form = new QFormLayout(page);
    form->addRow(vq::UiText(IDS_OPT_CONNECTION), m_rasEntry);
    form->addRow(vq::UiText(IDS_OPT_USER_ID), m_rasUser);
    form->addRow(vq::UiText(IDS_OPT_PASSWORD), m_rasPassword);
    // Without dial-up the page still exists but explains the lack, and the dial-up choice on the
    // welcome page is disabled so the user cannot pick it.
    if (!ras.IsAvailable()) {
        form->addRow(Text(IDS_OPT_NO_DIALUP, page));
        m_kinds[CVQRas::kDialUp]->setEnabled(false);
    }
    return page;
}

QWizardPage* CVQConnectionWizard::ProxyPage() {
    auto* page = new QWizardPage(this);
    const CVQProgramOptions& o = m_options;
    m_useProxy = new QCheckBox(vq::UiText(IDS_OPT_USE_PROXY), page);
    m_useProxy->setChecked(o.useProxy);
    connect(m_useProxy, &QCheckBox::toggled, this, &CVQConnectionWizard::UpdateProxyFields);
    m_proxyAddress = vq::TextField(o.proxyAddress, page);
    m_proxyPort = vq::PortField(o.proxyPort, page);
    m_ftpProxyAddress = vq::TextField(o.ftpProxyAddress, page);
    m_ftpProxyPort = vq::PortField(o.ftpProxyPort, page);
    m_proxyUser = vq::TextField(o.proxyUserId, page);
    m_proxyPassword = vq::TextField(o.proxyPassword, page, true);
    auto* servers = new QFormLayout;
    servers->addRow(vq::UiText(IDS_OPT_HTTP_PROXY),
                    vq::AddressAndPort(m_proxyAddress, m_proxyPort, IDS_OPT_HTTP_PROXY, page));
    servers->addRow(vq::UiText(IDS_OPT_FTP_PROXY),
                    vq::AddressAndPort(m_ftpProxyAddress, m_ftpProxyPort, IDS_OPT_FTP_PROXY, page));
    auto* authentication = new QGroupBox(vq::UiText(IDS_OPT_AUTHENTICATION), page);
    auto* login = new QFormLayout(authentication);
    login->addRow(vq::UiText(IDS_OPT_USER_ID), m_proxyUser);
    login->addRow(vq::UiText(IDS_OPT_PASSWORD), m_proxyPassword);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_useProxy);
    layout->addLayout(servers);
    layout->addWidget(authentication);
    layout->addStretch();
    return page;
}

QWizardPage* CVQConnectionWizard::FinishPage() {
    auto* page = new QWizardPage(this);
    auto* thanks = Text(IDS_CONNWIZ_THANK_YOU, page);
    QFont large = thanks->font();
    // The thank-you line is bold and half as large again; for example a 10 point font becomes 15
    // points.
    large.setPointSizeF(large.pointSizeF() * 1.5);
    large.setBold(true);
    thanks->setFont(large);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(thanks);
    layout->addWidget(Text(IDS_CONNWIZ_FINISH_TEXT, page));
    layout->addStretch();
    return page;
}

// The result is the checked button's position in the welcome page's order of direct, dial-up and
// system settings, or -1 when none is checked.
int CVQConnectionWizard::ConnType() const {
    for (int i = 0; i < 3; ++i) {
        if (m_kinds[i]->isChecked())
            return i;
    }
    return -1;
}

// A modem never needs the proxy page; the system's settings need neither.
int CVQConnectionWizard::nextId() const {
    // From the welcome page the dial-up kind goes to the dial-up page, kind 0 to the proxy page,
    // and the system's settings straight to the finish page; the dial-up and proxy pages both lead
    // to finish, and finish returns -1 so the wizard ends.
    switch (currentId()) {
    case kWelcome:
        return ConnType() == CVQRas::kDialUp ? kDialUp : ConnType() == 0 ? kProxy : kFinish;
    case kDialUp:
    case kProxy:
        return kFinish;
    default:
        return -1;
    }
}

void CVQConnectionWizard::UpdateProxyFields() {
    const bool on = m_useProxy->isChecked();
    // The check box gates all six proxy fields, the authentication ones included.
    for (QWidget* field :
         std::initializer_list<QWidget*>{m_proxyAddress, m_proxyPort, m_ftpProxyAddress,
                                         m_ftpProxyPort, m_proxyUser, m_proxyPassword})
        field->setEnabled(on);
}

void CVQConnectionWizard::ShowTitle(int page) {
    // Ids outside the four pages, such as -1, leave the title unchanged.
    if (page >= kWelcome && page <= kFinish)
        setWindowTitle(vq::UiText(kTitles[page]));
}

CVQProgramOptions CVQConnectionWizard::Options() const {
    // Starts from the options given to the constructor, so every value the pages do not touch
    // passes through unchanged.
    CVQProgramOptions o = m_options;
    // A kind of -1, with no button checked, is handed back as 0.
    o.connType = std::max(ConnType(), 0);
    // Only the chosen kind's page is copied back: dial-up fields for dial-up, proxy fields for
    // kind 0; fields of the other page keep their earlier values even if edited.
    if (o.connType == CVQRas::kDialUp) {
        o.rasEntry = m_rasEntry->currentText().toStdString();
        o.rasUserId = m_rasUser->text().toStdString();
        o.rasUserPsw = m_rasPassword->text().toStdString();
    }
    if (o.connType == 0) {
        o.useProxy = m_useProxy->isChecked();
        // Proxy addresses are trimmed, while user names and passwords are kept exactly as typed.
        o.proxyAddress = m_proxyAddress->text().trimmed().toStdString();
        o.proxyPort = m_proxyPort->value();
        o.ftpProxyAddress = m_ftpProxyAddress->text().trimmed().toStdString();
        o.ftpProxyPort = m_ftpProxyPort->value();
        o.proxyUserId = m_proxyUser->text().toStdString();
        o.proxyPassword = m_proxyPassword->text().toStdString();
    }
    return o;
}
