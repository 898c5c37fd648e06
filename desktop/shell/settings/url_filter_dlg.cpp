// The "URL Filter" dialog.
#include "desktop/shell/settings/url_filter_dlg.h"

#include "core/engine/url_filter_match.h"
#include "core/engine/url_parts.h"
#include "core/project/url_filter_form.h"
#include "core/resources/string_ids.h"
#include "core/resources/string_table.h"
#include "desktop/shell/dialogs/dialog_buttons.h"
#include "desktop/shell/message_box.h"
#include "desktop/shell/ui_text.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The entries of "Protocol" and the values behind them.
constexpr int kProtocolValues[] = {1, 2, 4, 8, 15};

} // namespace

// A filter protocol that is not one of kProtocolValues selects index 4, the last entry, whose
// value is 15. The catches row stays hidden until SetCounter gives the dialog a counter.
CVQUrlFilterDlg::CVQUrlFilterDlg(const CVQUrl& filter, QWidget* parent) : QDialog(parent) {
    setWindowTitle(vq::UiText(IDS_UF_TITLE));
    m_url = new QLineEdit(this);
    m_url->setObjectName(QStringLiteral("url"));
    m_include = new QRadioButton(vq::UiText(IDS_UF_INCLUDE), this);
    m_exclude = new QRadioButton(vq::UiText(IDS_UF_EXCLUDE), this);
    (filter.include ? m_include : m_exclude)->setChecked(true);
    m_protocol = new QComboBox(this);
    for (int id : {IDS_UF_HTTP, IDS_UF_HTTPS, IDS_UF_FTP, IDS_UF_FILE_PROTOCOL, IDS_UF_ALL})
        m_protocol->addItem(vq::UiText(id));
    const auto* known =
        std::find(std::begin(kProtocolValues), std::end(kProtocolValues), filter.protocol);
    m_protocol->setCurrentIndex(known == std::end(kProtocolValues)
                                    ? 4
                                    : static_cast<int>(known - std::begin(kProtocolValues)));
    m_server = new QLineEdit(QString::fromStdString(filter.server), this);
    m_directory = new QLineEdit(QString::fromStdString(filter.directory), this);
    m_file = new QLineEdit(QString::fromStdString(filter.file), this);
    m_server->setObjectName(QStringLiteral("server"));
    m_directory->setObjectName(QStringLiteral("directory"));
    m_file->setObjectName(QStringLiteral("file"));
    m_weight = new QLabel(this);
    m_catchesName = new QLabel(vq::UiText(IDS_UF_CATCHES), this);
    m_catches = new QLabel(this);
    m_catches->setObjectName(QStringLiteral("catches"));
    m_catches->setAccessibleName(vq::UiText(IDS_UF_CATCHES));
    m_catchesName->setVisible(false);
    m_catches->setVisible(false);
    // Counting walks the project's tree: once the typing pauses, not at every key.
    m_catchesTimer.setSingleShot(true);
    // start() restarts a running single-shot timer, so the count runs only after 200 ms with no
    // further change.
    m_catchesTimer.setInterval(200);
    connect(&m_catchesTimer, &QTimer::timeout, this, &CVQUrlFilterDlg::ShowCatches);
    auto* hint = new QLabel(vq::UiText(IDS_UF_HINT), this);
    hint->setWordWrap(true);

    auto* action = new QGroupBox(vq::UiText(IDS_UF_ACTION), this);
    auto* actionLayout = new QHBoxLayout(action);
    actionLayout->addWidget(m_include);
    actionLayout->addWidget(m_exclude);
    actionLayout->addStretch();
    auto* form = new QFormLayout;
    form->addRow(vq::UiText(IDS_PS_URL), m_url);
    form->addRow(vq::UiText(IDS_UF_PROTOCOL), m_protocol);
    form->addRow(vq::UiText(IDS_UF_SERVER), m_server);
    form->addRow(vq::UiText(IDS_UF_DIRECTORY), m_directory);
    form->addRow(vq::UiText(IDS_UF_FILE), m_file);
    form->addRow(vq::UiText(IDS_UF_WEIGHT), m_weight);
    form->addRow(m_catchesName, m_catches);
    QDialogButtonBox* buttons =
        vq::OkCancelHelpButtons(this, [] { return VQHelpWindow::kUrlFilter; });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(action);
    layout->addLayout(form);
    layout->addWidget(hint);
    layout->addWidget(buttons);
    setMinimumWidth(460);

    // textEdited fires only for the user's typing, not for setText. SplitUrl filling the parts
    // therefore does not call itself back, while textChanged on the part fields still updates the
    // weight.
    connect(m_url, &QLineEdit::textEdited, this, &CVQUrlFilterDlg::SplitUrl);
    for (QLineEdit* edit : {m_server, m_directory, m_file})
        connect(edit, &QLineEdit::textChanged, this, &CVQUrlFilterDlg::ShowWeight);
    connect(m_protocol, &QComboBox::currentIndexChanged, this, &CVQUrlFilterDlg::ShowWeight);
    // Fills the weight label for the filter the dialog opened with.
    ShowWeight();
}

// A protocol of 0 means the address had no prefix, and an unknown value has no entry; both select
// index 4, the last entry. The three setText calls each refresh the weight through textChanged.
void CVQUrlFilterDlg::SplitUrl(const QString& url) {
    const CVQUrlParts parts = vq::SplitUrlForFilters(url.trimmed().toStdString());
    // An address without a protocol prefix filters every protocol.
    const auto* known =
        std::find(std::begin(kProtocolValues), std::end(kProtocolValues), parts.protocol);
    m_protocol->setCurrentIndex(known == std::end(kProtocolValues) || parts.protocol == 0
                                    ? 4
                                    : static_cast<int>(known - std::begin(kProtocolValues)));
    m_server->setText(QString::fromStdString(parts.server));
    m_directory->setText(QString::fromStdString(parts.directory));
    m_file->setText(QString::fromStdString(parts.file));
}

// The result of NormalizeUrlFilter is not checked here; accept refuses a filter that does not
// normalize.
CVQUrl CVQUrlFilterDlg::Filter() const {
    CVQUrl filter = TypedFilter();
    vq::NormalizeUrlFilter(filter);
    return filter;
}

CVQUrl CVQUrlFilterDlg::TypedFilter() const {
    CVQUrl filter;
    filter.include = m_include->isChecked() ? 1 : 0;
    // The clamp keeps an index of -1, from an empty combo, and anything past the last entry inside
    // the table.
    filter.protocol = kProtocolValues[std::clamp(m_protocol->currentIndex(), 0, 4)];
    filter.server = m_server->text().trimmed().toStdString();
    filter.directory = m_directory->text().trimmed().toStdString();
    filter.file = m_file->text().trimmed().toStdString();
    return filter;
}

// An empty counter hides the catches row again. A non-empty one shows it and counts at once,
// without waiting for the timer.
void CVQUrlFilterDlg::SetCounter(Counter counter) {
    m_counter = std::move(counter);
    m_catchesName->setVisible(bool(m_counter));
    m_catches->setVisible(bool(m_counter));
    ShowCatches();
}

void CVQUrlFilterDlg::ShowWeight() {
    // The weight is computed from the normalized filter, so it matches what Filter() returns.
    m_weight->setText(QString::number(vq::UrlFilterPatternWeight(Filter())));
    if (m_counter)
        m_catchesTimer.start();
}

// The count of the filter as it will be kept; a directory that names none catches nothing.
void CVQUrlFilterDlg::ShowCatches() {
    // Stopping the timer here means a direct call, from accept or SetCounter, is not followed by a
    // second count when a pending timeout fires.
    m_catchesTimer.stop();
    if (!m_counter)
        return;
    CVQUrl filter = TypedFilter();
    // The counter is not called for a filter that does not normalize; 0 is shown instead.
    const std::uint64_t count = vq::NormalizeUrlFilter(filter) ? m_counter(filter) : 0;
    m_catches->setText(QString::number(count));
}

void CVQUrlFilterDlg::accept() {
    // A directory of slashes alone would be read as any directory: refused with the form that
    // is read.
    CVQUrl filter = TypedFilter();
    // On a failed normalization the dialog stays open: the warning quotes the directory as typed,
    // and focus goes to the directory field.
    if (!vq::NormalizeUrlFilter(filter)) {
        vq::MessageBox(
            this,
            QString::fromStdString(VQFormat(IDS_UF_DIRECTORY_FORM,
                                            m_directory->text().trimmed().toStdString().c_str())),
            QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok);
        m_directory->setFocus();
        return;
    }
    // The fields show what is kept.
    m_server->setText(QString::fromStdString(filter.server));
    // Each setText fires textChanged, which updates the weight and restarts the catches timer.
    // ShowCatches comes after them, so it counts the kept form and stops that timer.
    m_directory->setText(QString::fromStdString(filter.directory));
    m_file->setText(QString::fromStdString(filter.file));
    ShowCatches();
    // A filter without patterns decides every address of its protocol: asked, not assumed.
    if (filter.server.empty() && filter.directory.empty() && filter.file.empty() &&
        vq::MessageBox(this, vq::UiText(IDS_UF_EMPTY_FILTER), QMessageBox::Warning,
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    // Reached only when the filter normalized and either has a pattern or the user answered Yes.
    QDialog::accept();
}
