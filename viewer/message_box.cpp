#include "viewer/message_box.h"

#include "viewer/viewer_text.h"

QMessageBox::StandardButton VQMessageBox(QWidget* parent, const QString& text,
                                         QMessageBox::Icon icon,
                                         QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, QString::fromUtf8(VQViewerText(IDS_VIEWER_TITLE)), text, buttons, parent);
    box.setObjectName(QStringLiteral("ViewerMessage"));
    return static_cast<QMessageBox::StandardButton>(box.exec());
}
