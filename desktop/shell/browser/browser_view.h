// The "Browser" tab: the page view with its toolbar and address bar, its history list, its text
// size and its offline switch. It knows nothing of the project: what a navigation error shows
// comes from the error-page hook the window sets.
#pragma once

#include "desktop/shell/browser/browser_control.h"

#include <QStringList>
#include <QWidget>
#include <optional>

class CVQCommandSet;
class QComboBox;
class QToolBar;

class CVQBrowserView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHistoryEntries = 10;
    static constexpr int kTextSizeStart = 3;

    // The control comes from factory; without one the view says that pages open elsewhere.
    CVQBrowserView(CVQCommandSet& commands, const CVQBrowserFactory& factory,
                   QWidget* parent = nullptr);

    bool HasControl() const { return m_control != nullptr; }
    CVQBrowserControl* Control() const { return m_control; }
    QToolBar* ToolBar() const { return m_toolBar; }
    QComboBox* AddressBar() const { return m_address; }

    void Navigate(const QUrl& url);
    // Loads the address bar's text; a typed address goes to the top of the history list.
    void LoadTypedAddress();
    QUrl Url() const;

    // "BrowserURL": the address bar's list, newest first.
    QStringList History() const;
    void SetHistory(const QStringList& history);
    void SetRemembersHistory(bool remember) { m_rememberHistory = remember; }

    int TextSize() const { return m_textSize; }
    // "Font Size": 0, 1, 2, 3, 4, then 0 again.
    void StepTextSize();
    bool Offline() const { return m_offline; }
    void SetOffline(bool offline);

    // The page to show instead of a navigation error, or none for the browser's own display.
    using ErrorPageHook =
        std::function<std::optional<QUrl>(const QUrl& url, CVQBrowserControl::VQLoadError)>;
    void SetErrorPageHook(ErrorPageHook hook) { m_errorPage = std::move(hook); }
    // Decides which navigations of the page view go ahead (the welcome page's command links
    // do not).
    void SetNavigationFilter(CVQBrowserControl::NavigationFilter filter);
    // Opens a file of this computer that the page view will not show, with the desktop's
    // handler for its type.
    using FileOpener = std::function<void(const QUrl& file)>;
    void SetFileOpener(FileOpener opener) { m_openFile = std::move(opener); }

signals:
    // A page finished loading without an error (the recording of browsed pages follows it).
    void PageLoaded(const QUrl& url);
    // The pointer went onto a link of the page, or off it (an empty address).
    void LinkHovered(const QUrl& url);

private:
    void BuildToolBar(CVQCommandSet& commands);
    void OnLoadFinished(const QUrl& url, CVQBrowserControl::VQLoadError error);
    void OnFileOffered(const QUrl& url);
    void Remember(const QString& address);
    void ShowAddress(const QUrl& url);

    CVQBrowserControl* m_control = nullptr;
    QToolBar* m_toolBar;
    QComboBox* m_address;
    ErrorPageHook m_errorPage;
    FileOpener m_openFile;
    QUrl m_errorPageShown; // the error page last shown, never replaced by another one
    QUrl m_errorPageFor;   // the address that error page stands for
    int m_textSize = kTextSizeStart;
    bool m_offline = false;
    bool m_rememberHistory = true;
};
