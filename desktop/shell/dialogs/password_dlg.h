// "Enter Password": the privacy password of an encrypted project, asked when it is opened or
// encrypted. As on the terminal, characters above code 127, blanks alone and more than
// kPasswordMax bytes are refused.
#pragma once

#include <optional>
#include <string>

class QWidget;

namespace vq {

// The password typed, or none when the user cancelled.
std::optional<std::string> AskPassword(QWidget* parent);

} // namespace vq
