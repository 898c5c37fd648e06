#include "tests/shell/fake_browser_control.h"

#include <QPointer>

namespace {
QPointer<CVQFakeBrowserControl> g_last;
}

CVQBrowserFactory CVQFakeBrowserControl::Factory() {
    return [](QWidget* parent) -> CVQBrowserControl* {
        auto* control = new CVQFakeBrowserControl(parent);
        g_last = control;
        return control;
    };
}

CVQFakeBrowserControl* CVQFakeBrowserControl::Last() {
    return g_last.data();
}

void CVQFakeBrowserControl::Navigate(const QUrl& to) {
    navigations.push_back(to);
    url = to;
}

void CVQFakeBrowserControl::Finish(const QUrl& at, VQLoadError error) {
    url = at;
    emit LoadFinished(at, error);
}

void CVQFakeBrowserControl::Click(const QUrl& link) {
    if (NavigationAllowed(link))
        Navigate(link);
}
