// The Help buttons and F1 of every window: they name their topic here, and the main window shows
// it in the integrated browser (the handler it installs).
#pragma once

#include "core/resources/help_topics.h"

#include <functional>
#include <string_view>

namespace vq {

using HelpHandler = std::function<void(std::string_view topic)>;
void SetHelpHandler(HelpHandler handler);

// Shows the topic of a window; nothing when no main window has installed its handler.
void ShowHelp(VQHelpWindow window);
void ShowHelpTopic(std::string_view topic);

} // namespace vq
