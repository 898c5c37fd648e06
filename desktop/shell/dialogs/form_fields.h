// The entry fields the option dialogs share: a port number, a line of text, and a server's
// address with its port beside it.
#pragma once

#include <string>

class QLineEdit;
class QSpinBox;
class QWidget;

namespace vq {

// A port, 1 to 65535.
QSpinBox* PortField(int port, QWidget* parent);
// A line of text; a secret one shows dots.
QLineEdit* TextField(const std::string& text, QWidget* parent, bool secret = false);
// The address and its port in one row of a form whose caption (captionId) names the address.
QWidget* AddressAndPort(QLineEdit* address, QSpinBox* port, int captionId, QWidget* parent);

} // namespace vq
