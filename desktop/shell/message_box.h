// Every message box of the program goes through here: the program's name is the caption, the
// buttons speak the program's language.
#pragma once

#include <QMessageBox>

namespace vq {

// The box, made but not shown: for a question the window shows without waiting for it.
QMessageBox* MakeMessageBox(QWidget* parent, const QString& text, QMessageBox::Icon icon,
                            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                            QMessageBox::StandardButton preset = QMessageBox::NoButton);

QMessageBox::StandardButton MessageBox(QWidget* parent, const QString& text, QMessageBox::Icon icon,
                                       QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                       QMessageBox::StandardButton preset = QMessageBox::NoButton);

} // namespace vq
