// The entry fields the option dialogs share: a port number and a line of text.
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

} // namespace vq
