// "Enter Password": the privacy password of an encrypted project, asked when it is opened or
// encrypted. Characters above code 127 are refused.
#pragma once

#include <optional>
#include <string>

class QWidget;

namespace vq {

// The password typed, or none when the user cancelled.
std::optional<std::string> AskPassword(QWidget* parent);

} // namespace vq
