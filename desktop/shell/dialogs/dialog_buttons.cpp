// The OK, Cancel and Help buttons.
#include "desktop/shell/dialogs/dialog_buttons.h"

#include "core/resources/string_ids.h"
#include "desktop/shell/help_launcher.h"
#include "desktop/shell/ui_text.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QShortcut>

namespace {

// Every caller passes Ok and Cancel, so the two button() lookups below find their buttons. The box
// is a child of the dialog and owned by it. Its accepted and rejected signals end the dialog the
// same way the dialog's own accept and reject do.
QDialogButtonBox* Buttons(QDialog* dialog, QDialogButtonBox::StandardButtons which) {
    auto* buttons = new QDialogButtonBox(which, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(vq::UiText(IDS_BUTTON_OK));
    buttons->button(QDialogButtonBox::Cancel)->setText(vq::UiText(IDS_BUTTON_CANCEL));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

namespace vq {

QDialogButtonBox* OkCancelButtons(QDialog* dialog) {
    return Buttons(dialog, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
}

QDialogButtonBox* OkCancelHelpButtons(QDialog* dialog, std::function<VQHelpWindow()> topic) {
    QDialogButtonBox* buttons =
        Buttons(dialog, QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    QPushButton* help = buttons->button(QDialogButtonBox::Help);
    help->setText(UiText(IDS_BUTTON_HELP));
    // topic is moved into the lambda and called on each click, not once at creation. A dialog with
    // pages therefore opens the help for whatever page is on show at that moment.
    QObject::connect(buttons, &QDialogButtonBox::helpRequested, dialog,
                     [topic = std::move(topic)] { ShowHelp(topic()); });
    // The help key shortcut belongs to the dialog and clicks the Help button. This makes it go
    // through helpRequested and the same topic call as a mouse click.
    QObject::connect(new QShortcut(QKeySequence::HelpContents, dialog), &QShortcut::activated, help,
                     &QPushButton::click);
    return buttons;
}

} // namespace vq
