/*
 * Shows a modal message box captioned with the program title, with its Ok, Yes and No buttons
 * labelled from the viewer's texts, and returns the button pressed.
 */
#include "viewer/message_box.h"

#include "viewer/viewer_text.h"

#include <QAbstractButton>
#include <utility>

QMessageBox::StandardButton VQMessageBox(QWidget* parent, const QString& text,
                                         QMessageBox::Icon icon,
                                         QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton) {
    QMessageBox box(icon, QString::fromUtf8(VQViewerText(IDS_VIEWER_TITLE)), text, buttons, parent);
    box.setObjectName(QStringLiteral("ViewerMessage"));
    const std::pair<QMessageBox::StandardButton, int> texts[] = {{QMessageBox::Ok, IDS_VIEWER_OK},
                                                                 {QMessageBox::Yes, IDS_VIEWER_YES},
                                                                 {QMessageBox::No, IDS_VIEWER_NO}};
    // button returns null for a button not in the set, so only the buttons shown are relabelled.
    for (const auto& [button, textId] : texts)
        if (QAbstractButton* shown = box.button(button))
            shown->setText(QString::fromUtf8(VQViewerText(textId)));
    // With NoButton, the box picks its own default.
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    // exec returns the value of the standard button that was pressed.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}
