// A stand-in for the integrated browser's page view: it records where it was sent and reports
// the loads a test makes up.
#pragma once

#include "desktop/shell/browser/browser_control.h"

#include <vector>

class CVQFakeBrowserControl : public CVQBrowserControl {
    Q_OBJECT

public:
    using CVQBrowserControl::CVQBrowserControl;

    // The factory that makes the fakes; the last one made is Last().
    static CVQBrowserFactory Factory();
    static CVQFakeBrowserControl* Last();

    void Navigate(const QUrl& url) override;
    void Back() override {}
    void Forward() override {}
    void Stop() override {}
    void Reload() override {}
    void SetTextSize(int step) override { textSize = step; }
    void SetOffline(bool on) override { offline = on; }
    QUrl Url() const override { return url; }
    QString Title() const override { return {}; }
    void Print(QPrinter*, std::function<void(bool)> done) override { done(true); }

    // A load that ended as the test says.
    void Finish(const QUrl& at, VQLoadError error);
    // A link of the page clicked: followed when the navigation filter lets it.
    void Click(const QUrl& link);

    std::vector<QUrl> navigations;
    QUrl url;
    int textSize = -1;
    bool offline = false;
};
