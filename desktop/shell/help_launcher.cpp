// The help topics' way to the main window.
#include "desktop/shell/help_launcher.h"

namespace {

vq::HelpHandler& Handler() {
    static vq::HelpHandler handler;
    return handler;
}

} // namespace

namespace vq {

void SetHelpHandler(HelpHandler handler) {
    Handler() = std::move(handler);
}

void ShowHelp(VQHelpWindow window) {
    ShowHelpTopic(HelpTopic(window));
}

void ShowHelpTopic(std::string_view topic) {
    if (Handler())
        Handler()(topic);
}

} // namespace vq
