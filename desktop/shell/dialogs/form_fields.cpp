// The option dialogs' entry fields.
#include "desktop/shell/dialogs/form_fields.h"

#include <QLineEdit>
#include <QSpinBox>

namespace vq {

QSpinBox* PortField(int port, QWidget* parent) {
    auto* field = new QSpinBox(parent);
    field->setRange(1, 65535);
    field->setValue(port);
    return field;
}

QLineEdit* TextField(const std::string& text, QWidget* parent, bool secret) {
    auto* field = new QLineEdit(QString::fromStdString(text), parent);
    if (secret)
        field->setEchoMode(QLineEdit::Password);
    return field;
}

} // namespace vq
