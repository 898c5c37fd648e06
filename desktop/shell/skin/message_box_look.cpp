// The message boxes' look.
#include "desktop/shell/skin/message_box_look.h"

#include <QMessageBox>
#include <QPalette>

namespace {

// Pictures and colours only (no pixmap): safe to outlive the application object at exit.
CVQMessageBoxLook& Look() {
    static CVQMessageBoxLook look;
    return look;
}

} // namespace

namespace vq {

void SetMessageBoxLook(const CVQMessageBoxLook& look) {
    Look() = look;
}

const CVQMessageBoxLook& MessageBoxLook() {
    return Look();
}

void ApplyMessageBoxLook(QMessageBox& box) {
    const CVQMessageBoxLook& look = Look();
    QPalette palette = box.palette();
    if (!look.background.isNull())
        palette.setBrush(QPalette::Window, QBrush(look.background));
    else if (look.color.isValid())
        palette.setColor(QPalette::Window, look.color);
    if (look.text.isValid())
        palette.setColor(QPalette::WindowText, look.text);
    box.setPalette(palette);
    box.setAutoFillBackground(true);
}

} // namespace vq
