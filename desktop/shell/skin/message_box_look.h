// How the program's message boxes look under a skin: the dialogs' background bitmap (when the
// skin asks for it) or their background colour, and their text colour. The skin manager sets it
// at every theme or skin change; the one message box routine applies it to each box it shows.
// Both happen on the window's thread.
#pragma once

#include <QColor>
#include <QImage>

class QMessageBox;

struct CVQMessageBoxLook {
    QImage background; // tiled; null for none
    QColor color;      // invalid: the program's
    QColor text;       // invalid: the program's
};

namespace vq {

void SetMessageBoxLook(const CVQMessageBoxLook& look);
const CVQMessageBoxLook& MessageBoxLook();
void ApplyMessageBoxLook(QMessageBox& box);

} // namespace vq
