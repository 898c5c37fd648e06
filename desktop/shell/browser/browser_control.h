// The integrated browser's page view as the window uses it: navigation, text size, printing and
// what it reports. The program's control is a web engine view (CVQWebBrowserControl); tests put
// a stand-in in its place, so the browser's logic runs without a web engine.
#pragma once

#include <QUrl>
#include <QWidget>
#include <functional>

class QPrinter;

class CVQBrowserControl : public QWidget {
    Q_OBJECT

public:
    // Why a page could not be shown; the offline error page is offered for the first four.
    enum class VQLoadError { kNone, kHttpNotFound, kCannotConnect, kResourceNotFound, kOther };

    using QWidget::QWidget;

    virtual void Navigate(const QUrl& url) = 0;
    virtual void Back() = 0;
    virtual void Forward() = 0;
    virtual void Stop() = 0;
    virtual void Reload() = 0;
    // Text size step 0 (smallest) to 4 (largest).
    virtual void SetTextSize(int step) = 0;
    // Offline: pages come only from this computer.
    virtual void SetOffline(bool offline) = 0;
    virtual QUrl Url() const = 0;
    virtual QString Title() const = 0;
    // Prints the page shown; done tells whether it worked. The printer outlives the call.
    virtual void Print(QPrinter* printer, std::function<void(bool)> done) = 0;

    // Asked before the page view goes to an address (a link followed, an address loaded): false
    // cancels the navigation, and the page shown stays.
    using NavigationFilter = std::function<bool(const QUrl& url)>;
    void SetNavigationFilter(NavigationFilter filter) { m_navigationFilter = std::move(filter); }
    bool NavigationAllowed(const QUrl& url) const {
        return !m_navigationFilter || m_navigationFilter(url);
    }

signals:
    void UrlChanged(const QUrl& url);
    void TitleChanged(const QString& title);
    // The pointer went onto a link (its address), or off it (an empty address).
    void LinkHovered(const QUrl& url);
    // A page finished loading; error says why it failed (kNone when it did not).
    void LoadFinished(const QUrl& url, CVQBrowserControl::VQLoadError error);
    // The page view will not show what an address leads to (a file it offers as a download, a
    // type it cannot display); the page shown stays.
    void FileOffered(const QUrl& url);

private:
    NavigationFilter m_navigationFilter;
};

// Creates the control as a child of parent; nullptr when the platform has no web engine.
using CVQBrowserFactory = std::function<CVQBrowserControl*(QWidget* parent)>;
