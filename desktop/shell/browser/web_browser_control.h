// The integrated browser's page view over the web engine.
#pragma once

#include "desktop/shell/browser/browser_control.h"

class QWebEngineView;
class QWebEngineLoadingInfo;
class CVQOfflineInterceptor;

class CVQWebBrowserControl : public CVQBrowserControl {
    Q_OBJECT

public:
    explicit CVQWebBrowserControl(QWidget* parent = nullptr);
    // The returned factory makes a new control as a child of the given parent on each call, and
    // never returns nullptr.
    static CVQBrowserFactory Factory();

    void Navigate(const QUrl& url) override;
    void Back() override;
    void Forward() override;
    void Stop() override;
    void Reload() override;
    void SetTextSize(int step) override;
    void SetOffline(bool offline) override;
    QUrl Url() const override;
    QString Title() const override;
    void Print(QPrinter* printer, std::function<void(bool)> done) override;

private:
    void ReportLoading(const QWebEngineLoadingInfo& info);

    QWebEngineView* m_view;
    // A QObject child of this control, set on the page as its request interceptor.
    CVQOfflineInterceptor* m_offline;
    // Held from Print until printFinished arrives, then emptied.
    std::function<void(bool)> m_printDone;
};
