// Every message box of the viewer goes through here: the program title is the caption.
#pragma once

#include <QMessageBox>

QMessageBox::StandardButton
VQMessageBox(QWidget* parent, const QString& text, QMessageBox::Icon icon,
             QMessageBox::StandardButtons buttons = QMessageBox::Ok,
             QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
