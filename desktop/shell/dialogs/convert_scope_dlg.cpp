// The conversion scope dialog.
#include "desktop/shell/dialogs/convert_scope_dlg.h"

#include "core/engine/conversion_pass.h"
#include "core/resources/string_ids.h"
#include "desktop/shell/dialogs/dialog_buttons.h"
#include "desktop/shell/ui_text.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QRadioButton>
#include <QVBoxLayout>

// The button ids in m_group are the scope values themselves, so checkedId() maps straight back to
// a scope without a lookup table.
CVQConvertScopeDlg::CVQConvertScopeDlg(int scope, QWidget* parent)
    : QDialog(parent), m_group(new QButtonGroup(this)) {
    setWindowTitle(vq::UiText(IDS_CONVERT_SCOPE_TITLE));
    auto* layout = new QVBoxLayout(this);
    // Each pair gives a scope value and the caption shown for it; buttons appear top to bottom in
    // this order.
    for (const auto& [choice, textId] : {std::pair{kConvertNewFiles, IDS_CONVERT_SCOPE_NEW},
                                         {kConvertAllFiles, IDS_CONVERT_SCOPE_ALL}}) {
        auto* button = new QRadioButton(vq::UiText(textId), this);
        button->setChecked(choice == scope);
        m_group->addButton(button, choice);
        layout->addWidget(button);
    }
    // A scope matching neither value leaves every button unchecked, so All Files is checked
    // instead. Chosen then always has a checked button to read.
    if (!m_group->checkedButton())
        m_group->button(kConvertAllFiles)->setChecked(true);
    layout->addWidget(vq::OkCancelHelpButtons(this, [] { return VQHelpWindow::kConvertLinks; }));
}

int CVQConvertScopeDlg::Chosen() const {
    // Any id other than kConvertNewFiles, including -1 for an empty group, reads as
    // kConvertAllFiles.
    return m_group->checkedId() == kConvertNewFiles ? kConvertNewFiles : kConvertAllFiles;
}
