// The download type dialog.
#include "desktop/shell/dialogs/download_type_dlg.h"

#include "core/project/download_state.h"
#include "core/resources/string_ids.h"
#include "desktop/shell/dialogs/dialog_buttons.h"
#include "desktop/shell/ui_text.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Pairs a download type bit with the caption id of its radio button.
struct CVQTypeEntry {
    int type;
    int textId;
};

// The radio buttons appear in this order, top to bottom.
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
        // Types not in offered are still listed but greyed out. For example, offered =
        // kDownloadNew | kDownloadContinue disables the last three buttons.
        button->setEnabled((offered & entry.type) != 0);
        // If preselected matches no entry, no button starts checked.
        button->setChecked(entry.type == preselected);
        // Each button's id is its type bit, so checkedId() returns the bit itself.
        m_group->addButton(button, entry.type);
        layout->addWidget(button);
    }
    layout->addWidget(vq::OkCancelHelpButtons(this, [] { return VQHelpWindow::kDownloadType; }));
}

int CVQDownloadTypeDlg::Chosen() const {
    // checkedId() is -1 when nothing is checked. The clamp turns that into 0, which is no type bit
    // at all.
    return std::max(m_group->checkedId(), 0);
}
