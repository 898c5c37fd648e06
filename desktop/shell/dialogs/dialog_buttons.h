// The OK, Cancel and Help buttons that most dialogs end with.
#pragma once

#include "desktop/resources/help_topics.h"

#include <functional>

class QDialog;
class QDialogButtonBox;

namespace vq {

// OK accepts the dialog, Cancel rejects it, Help and F1 show the topic that topic names at the
// moment of the click (a dialog with pages names the page shown). The box is not yet laid out.
QDialogButtonBox* OkCancelHelpButtons(QDialog* dialog, std::function<VQHelpWindow()> topic);

} // namespace vq
