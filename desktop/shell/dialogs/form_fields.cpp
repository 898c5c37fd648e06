// The option dialogs' entry fields.
#include "desktop/shell/dialogs/form_fields.h"

#include "core/resources/string_ids.h"
#include "desktop/shell/ui_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace vq {

QSpinBox* PortField(int port, QWidget* parent) {
    auto* field = new QSpinBox(parent);
    // QSpinBox clamps values set outside this range, so a stored port of 0 shows, and is read
    // back, as 1.
    field->setRange(1, 65535);
    field->setValue(port);
    return field;
}

QLineEdit* TextField(const std::string& text, QWidget* parent, bool secret) {
    auto* field = new QLineEdit(QString::fromStdString(text), parent);
    // Password echo mode shows the dots; text() still returns the plain text.
    if (secret)
        field->setEchoMode(QLineEdit::Password);
    return field;
}

// The address gets stretch factor 1 and takes the spare width, while the label and port keep their
// natural size. The label's buddy makes its mnemonic move focus to the port.
QWidget* AddressAndPort(QLineEdit* address, QSpinBox* port, int captionId, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    // Zero margins keep the row lined up with the other fields of the form it sits in.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(address, 1);
    auto* portLabel = new QLabel(vq::UiText(IDS_OPT_PORT), row);
    portLabel->setBuddy(port);
    layout->addWidget(portLabel);
    layout->addWidget(port);
    // The form's caption names the row; a screen reader names each field.
    address->setAccessibleName(vq::UiText(captionId));
    return row;
}

} // namespace vq
