// The download type dialog.
#include "desktop/shell/dialogs/download_type_dlg.h"

#include "desktop/project/download_state.h"
#include "desktop/resources/help_topics.h"
#include "desktop/resources/string_ids.h"
#include "desktop/shell/help_launcher.h"
#include "desktop/shell/ui_text.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

struct CVQTypeEntry {
    int type;
    int textId;
};

constexpr CVQTypeEntry kTypes[] = {
    {kDownloadNew, IDS_CMD_START_NEW},
    {kDownloadContinue, IDS_CMD_CONTINUE},
    {kDownloadSelected, IDS_CMD_SELECTED_ONLY},
    {kDownloadFailed, IDS_CMD_FAILED_ONLY},
    {kDownloadIncomplete, IDS_CMD_INCOMPLETE_ONLY},
};

} // namespace

CVQDownloadTypeDlg::CVQDownloadTypeDlg(int offered, int preselected, QWidget* parent)
    : QDialog(parent), m_group(new QButtonGroup(this)) {
    setWindowTitle(vq::UiText(IDS_DOWNLOAD_TYPE_TITLE));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(vq::UiText(IDS_DOWNLOAD_TYPE_PROMPT), this));
    for (const CVQTypeEntry& entry : kTypes) {
        auto* button = new QRadioButton(vq::UiText(entry.textId), this);
        button->setEnabled((offered & entry.type) != 0);
        button->setChecked(entry.type == preselected);
        m_group->addButton(button, entry.type);
        layout->addWidget(button);
    }
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(vq::UiText(IDS_BUTTON_OK), QDialogButtonBox::AcceptRole);
    buttons->addButton(vq::UiText(IDS_BUTTON_CANCEL), QDialogButtonBox::RejectRole);
    QPushButton* help = buttons->addButton(vq::UiText(IDS_BUTTON_HELP), QDialogButtonBox::HelpRole);
    connect(help, &QPushButton::clicked, this, [] { vq::ShowHelp(VQHelpWindow::kDownloadType); });
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, help,
            &QPushButton::click);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

int CVQDownloadTypeDlg::Chosen() const {
    return std::max(m_group->checkedId(), 0);
}
