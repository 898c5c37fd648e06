// The web engine view of the integrated browser.
#include "desktop/shell/browser/web_browser_control.h"

#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <array>

// Work Offline: requests for anything but this computer's files are refused.
class CVQOfflineInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    // Set by SetOffline. While false, every request passes.
    bool offline = false;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QString scheme = info.requestUrl().scheme();
        // file, data and qrc stay allowed, so local copies, inline content and the program's own
        // resources still load offline. Everything else, http and https included, is blocked.
        if (offline && scheme != QLatin1String("file") && scheme != QLatin1String("data") &&
            scheme != QLatin1String("qrc"))
            info.block(true);
    }
};

// The page of the view: every navigation asks the control's filter first.
class CVQWebPage : public QWebEnginePage {
public:
    CVQWebPage(CVQBrowserControl& control, QObject* parent)
        : QWebEnginePage(parent), m_control(control) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        // Subframe navigations pass without asking, so the filter decides only what replaces the
        // whole page. A false answer keeps the page shown.
        return !isMainFrame || m_control.NavigationAllowed(url);
    }

private:
    CVQBrowserControl& m_control;
};

namespace {

// Zoom factors of the five text sizes, smallest to largest.
constexpr std::array<double, 5> kZoomFactors = {0.7, 0.85, 1.0, 1.2, 1.45};

// The web engine's network error numbers that mean the server cannot be reached.
bool IsConnectError(int code) {
    switch (code) {
    case -7:   // timed out
    case -21:  // network changed
    case -100: // connection closed
    case -101: // connection reset
    case -102: // connection refused
    case -104: // connection failed
    case -105: // name not resolved
    case -106: // Internet disconnected
    case -109: // address unreachable
    case -118: // connection timed out
    case -20:  // blocked by the client (Work Offline)
        return true;
    default:
        return false;
    }
}

// Maps the engine's error domain and code onto the control's load errors. HTTP 404 gives
// kHttpNotFound and other HTTP statuses give kOther. In the connection and internal domains, -6
// gives kResourceNotFound and the codes IsConnectError lists give kCannotConnect. Example: a
// refused connection, -102, gives kCannotConnect.
CVQBrowserControl::VQLoadError ErrorOf(const QWebEngineLoadingInfo& info) {
    using E = CVQBrowserControl::VQLoadError;
    switch (info.errorDomain()) {
    case QWebEngineLoadingInfo::NoErrorDomain:
        return E::kNone;
    case QWebEngineLoadingInfo::HttpErrorDomain:
        return info.errorCode() == 404 ? E::kHttpNotFound : E::kOther;
    case QWebEngineLoadingInfo::ConnectionErrorDomain:
    case QWebEngineLoadingInfo::InternalErrorDomain:
        if (info.errorCode() == -6) // file not found
            return E::kResourceNotFound;
        return IsConnectError(info.errorCode()) ? E::kCannotConnect : E::kOther;
    default:
        return E::kOther;
    }
}

} // namespace

CVQWebBrowserControl::CVQWebBrowserControl(QWidget* parent)
    : CVQBrowserControl(parent), m_view(new QWebEngineView(this)),
      m_offline(new CVQOfflineInterceptor(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // The page is a child of the view, and its navigation checks call back into this control's
    // filter.
    m_view->setPage(new CVQWebPage(*this, m_view));
    // The interceptor is set on this page only, so Work Offline here leaves other pages of the
    // shared profile alone.
    m_view->page()->setUrlRequestInterceptor(m_offline);
    // Starts at step 3, factor 1.2, the view's starting text size.
    m_view->setZoomFactor(kZoomFactors[3]);
    connect(m_view, &QWebEngineView::urlChanged, this, &CVQBrowserControl::UrlChanged);
    connect(m_view, &QWebEngineView::titleChanged, this, &CVQBrowserControl::TitleChanged);
    connect(m_view->page(), &QWebEnginePage::linkHovered, this,
            [this](const QString& link) { emit LinkHovered(QUrl(link)); });
    connect(m_view->page(), &QWebEnginePage::loadingChanged, this,
            [this](const QWebEngineLoadingInfo& info) { ReportLoading(info); });
    // Every view of the program shares the profile: each takes only its own page's downloads.
    connect(m_view->page()->profile(), &QWebEngineProfile::downloadRequested, this,
            [this](QWebEngineDownloadRequest* download) {
                // Save-page downloads are left to go on. Any other download of this page is
                // cancelled, and its address is handed on as FileOffered.
                if (download->page() != m_view->page() || download->isSavePageDownload())
                    return;
                download->cancel();
                emit FileOffered(download->url());
            });
    connect(m_view, &QWebEngineView::printFinished, this, [this](bool ok) {
        // exchange empties m_printDone before the callback runs. A printFinished with no pending
        // callback therefore does nothing.
        if (auto done = std::exchange(m_printDone, {}))
            done(ok);
    });
}

CVQBrowserFactory CVQWebBrowserControl::Factory() {
    return [](QWidget* parent) -> CVQBrowserControl* { return new CVQWebBrowserControl(parent); };
}

void CVQWebBrowserControl::ReportLoading(const QWebEngineLoadingInfo& info) {
    // Only success or failure is reported. Other loading states emit nothing.
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        emit LoadFinished(info.url(), VQLoadError::kNone);
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        emit LoadFinished(info.url(), ErrorOf(info));
        break;
    default:
        break;
    }
}

void CVQWebBrowserControl::Navigate(const QUrl& url) {
    m_view->load(url);
}

void CVQWebBrowserControl::Back() {
    m_view->back();
}

void CVQWebBrowserControl::Forward() {
    m_view->forward();
}

void CVQWebBrowserControl::Stop() {
    m_view->stop();
}

void CVQWebBrowserControl::Reload() {
    m_view->reload();
}

void CVQWebBrowserControl::SetTextSize(int step) {
    // Steps outside 0 to 4 are clamped, so -1 gives 0.7 and 9 gives 1.45.
    step = std::clamp(step, 0, static_cast<int>(kZoomFactors.size()) - 1);
    m_view->setZoomFactor(kZoomFactors[static_cast<std::size_t>(step)]);
}

void CVQWebBrowserControl::SetOffline(bool offline) {
    m_offline->offline = offline;
}

QUrl CVQWebBrowserControl::Url() const {
    return m_view->url();
}

QString CVQWebBrowserControl::Title() const {
    return m_view->title();
}

void CVQWebBrowserControl::Print(QPrinter* printer, std::function<void(bool)> done) {
    // The callback is stored until the view's printFinished signal delivers the result.
    m_printDone = std::move(done);
    m_view->print(printer);
}
