// The OK, Cancel and Help buttons.
#include "desktop/shell/dialogs/dialog_buttons.h"

#include "desktop/resources/string_ids.h"
#include "desktop/shell/help_launcher.h"
#include "desktop/shell/ui_text.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QShortcut>

namespace vq {

QDialogButtonBox* OkCancelHelpButtons(QDialog* dialog, std::function<VQHelpWindow()> topic) {
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(UiText(IDS_BUTTON_OK), QDialogButtonBox::AcceptRole);
    buttons->addButton(UiText(IDS_BUTTON_CANCEL), QDialogButtonBox::RejectRole);
    QPushButton* help = buttons->addButton(UiText(IDS_BUTTON_HELP), QDialogButtonBox::HelpRole);
    QObject::connect(help, &QPushButton::clicked, dialog,
                     [topic = std::move(topic)] { ShowHelp(topic()); });
    QObject::connect(new QShortcut(QKeySequence::HelpContents, dialog), &QShortcut::activated, help,
                     &QPushButton::click);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace vq
