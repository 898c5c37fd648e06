// The HTML control over a web engine view: pages render as the device's control would show them.
#pragma once

#include "viewer/html_control.h"

class QWebEngineLoadingInfo;
class QWebEngineView;

class CVQWebHtmlControl : public CVQHtmlControl {
    Q_OBJECT

public:
    CVQWebHtmlControl(bool showImages, QWidget* parent);

    // The factory the program hands to its views.
    static CVQHtmlControlFactory Factory();

    void Navigate(const QString& address) override;
    void Stop() override;
    void SetZoomLevel(int level) override;
    void SetShrinkMode(bool on) override;
    void SetClearType(bool on) override;
    void ShowSource(const QString& html, const QString& imageName, const QImage& image) override;

    QWebEngineView* View() const { return m_view; }

private:
    void InstallShrinkScript();
    void ReportLoading(const QWebEngineLoadingInfo& info);

    QWebEngineView* m_view;
    bool m_shrink = false;
};
