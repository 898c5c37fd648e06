// The browser view: the HTML control with the optional address bar and the busy animation. It keeps
// the current address and the loading state, and feeds the history.
#pragma once

#include "viewer/html_control.h"

#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class CVQAddrBar;
class CVQAnimControl;
class CVQBrowserHistory;
class CVQViewerPlatform;
struct CVQViewerOptions;

class CVQBrowserWindow : public QWidget {
    Q_OBJECT

public:
    CVQBrowserWindow(CVQViewerOptions& options, CVQBrowserHistory& history,
                     const CVQViewerPlatform& platform, CVQHtmlControlFactory factory,
                     QWidget* parent);

    // Spaces become "%20", the text is cut to 2048 characters; nothing happens without a control.
    void Navigate(const QString& address);
    // Goes to the previous history entry; with fewer than two entries nothing happens.
    void Back();
    void Refresh();
    void Stop();

    // The menu's switches: each updates its option and the control.
    void SetTextSize(int size);
    void ToggleFitToScreen();
    void ToggleClearType();
    void ToggleAddressBar();
    // Creates the control again with or without pictures and reloads the current address.
    void ToggleHidePictures();

    // Opens a file of the device that the control will not show, with the desktop's handler for
    // its type.
    using FileOpener = std::function<void(const QUrl& file)>;
    void SetFileOpener(FileOpener opener) { m_openFile = std::move(opener); }
    // The address of the page that explains a missing file of the device, or none.
    using ErrorPageHook = std::function<std::optional<QString>(const QString& address)>;
    void SetErrorPageHook(ErrorPageHook hook) { m_errorPage = std::move(hook); }

    const QString& CurrentAddress() const { return m_current; }
    bool IsLoading() const { return m_loading; }
    CVQHtmlControl* Control() const { return m_control; }
    CVQAddrBar* AddrBar() const { return m_addrBar; }
    CVQAnimControl* Animation() const { return m_animation; }

signals:
    // The address bar's completed text, for the main window to navigate to.
    void AddressEntered(const QString& address);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Creates the control with the options applied; none on a platform without one.
    void CreateControl();
    void LayOut();
    QPoint AnimationCorner() const;
    void OnBeforeNavigate(const QString& address);
    void OnDocumentComplete(const QString& address);
    void OnFileOffered(const QString& address);
    void OnFileNotFound(const QString& address);

    CVQViewerOptions& m_options;
    CVQBrowserHistory& m_history;
    CVQHtmlControlFactory m_factory;
    FileOpener m_openFile;
    ErrorPageHook m_errorPage;
    QString m_errorPageShown; // never replaced by another error page when it cannot be shown
    QString m_errorPageFor;   // the address that error page stands for
    bool m_hasControl;
    CVQHtmlControl* m_control = nullptr;
    QLabel* m_blank = nullptr; // the note of a platform without a control
    CVQAddrBar* m_addrBar;
    CVQAnimControl* m_animation;
    QString m_current;
    bool m_loading = false;
};
