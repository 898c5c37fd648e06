// The OK and Cancel buttons that most dialogs end with, with or without Help.
#pragma once

#include "core/resources/help_topics.h"

#include <functional>

class QDialog;
class QDialogButtonBox;

namespace vq {

// OK accepts the dialog, Cancel rejects it. The box is not yet laid out.
QDialogButtonBox* OkCancelButtons(QDialog* dialog);

// The same with Help: Help and F1 show the topic that topic names at the moment of the click (a
// dialog with pages names the page shown).
QDialogButtonBox* OkCancelHelpButtons(QDialog* dialog, std::function<VQHelpWindow()> topic);

} // namespace vq
