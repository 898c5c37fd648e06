// The program's message box.
#include "desktop/shell/message_box.h"

#include "core/resources/string_ids.h"
#include "desktop/shell/skin/message_box_look.h"
#include "desktop/shell/ui_text.h"

#include <QAbstractButton>
#include <memory>

namespace vq {

// Builds the box with the program's name as its caption and does not show it. The caller decides
// when to show it and when to delete it.
QMessageBox* MakeMessageBox(QWidget* parent, const QString& text, QMessageBox::Icon icon,
                            QMessageBox::StandardButtons buttons,
                            QMessageBox::StandardButton preset) {
    auto* box = new QMessageBox(icon, UiText(IDS_PROGRAM_NAME), text, buttons, parent);
    // With NoButton, Qt's own choice of default button stays.
    if (preset != QMessageBox::NoButton)
        box->setDefaultButton(preset);
    // button() returns null for a button that is not in buttons, so only the Ok, Cancel, Yes and
    // No buttons asked for get the program's text; any other button keeps Qt's text.
    if (QAbstractButton* ok = box->button(QMessageBox::Ok))
        ok->setText(UiText(IDS_BUTTON_OK));
    if (QAbstractButton* cancel = box->button(QMessageBox::Cancel))
        cancel->setText(UiText(IDS_BUTTON_CANCEL));
    if (QAbstractButton* yes = box->button(QMessageBox::Yes))
        yes->setText(UiText(IDS_BUTTON_YES));
    if (QAbstractButton* no = box->button(QMessageBox::No))
        no->setText(UiText(IDS_BUTTON_NO));
    // The look is applied after the button texts are set, so it acts on the final buttons.
    ApplyMessageBoxLook(*box);
    return box;
}

QMessageBox::StandardButton MessageBox(QWidget* parent, const QString& text, QMessageBox::Icon icon,
                                       QMessageBox::StandardButtons buttons,
                                       QMessageBox::StandardButton preset) {
    // The unique_ptr deletes the box as soon as exec returns, even though it has a parent.
    const std::unique_ptr<QMessageBox> box(MakeMessageBox(parent, text, icon, buttons, preset));
    // For standard buttons, exec returns the button that was pressed.
    return static_cast<QMessageBox::StandardButton>(box->exec());
}

} // namespace vq
