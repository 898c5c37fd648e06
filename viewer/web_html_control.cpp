/*
 * Wraps a web engine view as the program's HTML control. It turns the engine's loading states into
 * the control's navigation signals, and it cancels downloads of its own page, offering their
 * addresses as files instead. It maps the five text sizes onto zoom factors and applies
 * fit-to-screen with a style sheet, injected both into the page on show and into every later page.
 * Page scripts stay off, while the control's own scripts run in the application world.
 */
#include "viewer/web_html_control.h"

#include <QBuffer>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <array>

namespace {

// Zoom factors of the five text sizes, "Smallest" to "Largest".
constexpr std::array<double, 5> kZoomFactors = {0.7, 0.85, 1.0, 1.2, 1.45};

// InstallShrinkScript finds and removes earlier copies of the script by this name; the same text
// serves as the style element's id.
constexpr const char* kShrinkScriptName = "vq-fit-to-screen";

// Fit to Screen: nothing may be wider than the screen, pictures scale with their width.
constexpr const char* kShrinkScript = R"((function () {
  if (document.getElementById('vq-fit-to-screen')) return;
  var style = document.createElement('style');
  style.id = 'vq-fit-to-screen';
  style.textContent = 'body * { max-width: 100% !important; box-sizing: border-box; }' +
    ' img, video, embed, object, iframe { height: auto !important; }' +
    ' body { overflow-wrap: break-word; }';
  (document.head || document.documentElement).appendChild(style);
})();)";

constexpr const char* kUnshrinkScript =
    "(function () { var s = document.getElementById('vq-fit-to-screen'); if (s) s.remove(); })();";

// Encodes the picture as PNG in memory and returns it as a data: address, so the page needs no
// file for it.
QString ImageAsDataAddress(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// The engine's "file not found" for an address of this device.
bool IsFileNotFound(const QWebEngineLoadingInfo& info) {
    constexpr int kFileNotFound = -6;
    // Only local-file addresses qualify, in either of the two domains, so a missing web page still
    // takes the ordinary failure path.
    return info.url().isLocalFile() && info.errorCode() == kFileNotFound &&
           (info.errorDomain() == QWebEngineLoadingInfo::ConnectionErrorDomain ||
            info.errorDomain() == QWebEngineLoadingInfo::InternalErrorDomain);
}

} // namespace

CVQWebHtmlControl::CVQWebHtmlControl(bool showImages, QWidget* parent)
    : CVQHtmlControl(parent), m_view(new QWebEngineView(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    QWebEngineSettings* settings = m_view->settings();
    // The picture setting is applied only here; no method of this class changes it afterwards.
    settings->setAttribute(QWebEngineSettings::AutoLoadImages, showImages);
    // Navigate switches page scripts off again before each load.
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    // A new control starts one size below the middle until the options are applied.
    m_view->setZoomFactor(kZoomFactors[1]);
    connect(m_view->page(), &QWebEnginePage::loadingChanged, this,
            [this](const QWebEngineLoadingInfo& info) { ReportLoading(info); });
    // The views share the profile: each takes only its own page's downloads.
    connect(m_view->page()->profile(), &QWebEngineProfile::downloadRequested, this,
            [this](QWebEngineDownloadRequest* download) {
                // Save-page downloads pass through untouched. Any other download of this page is
                // cancelled, and its address is offered as a file instead.
                if (download->page() != m_view->page() || download->isSavePageDownload())
                    return;
                download->cancel();
                emit FileOffered(download->url().toString(QUrl::FullyEncoded));
            });
}

CVQHtmlControlFactory CVQWebHtmlControl::Factory() {
    return [](bool showImages, QWidget* parent) -> CVQHtmlControl* {
        return new CVQWebHtmlControl(showImages, parent);
    };
}

// A start emits BeforeNavigate, and a success emits NavigateComplete and then DocumentComplete. A
// local not-found failure emits DocumentComplete and then FileNotFound, without NavigateComplete.
// Any other failure is reported like a success. A stop reports the address the view shows, not the
// one that was loading.
void CVQWebHtmlControl::ReportLoading(const QWebEngineLoadingInfo& info) {
    const QString address = info.url().toString(QUrl::FullyEncoded);
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        emit BeforeNavigate(address);
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        if (IsFileNotFound(info)) {
            emit DocumentComplete(address);
            emit FileNotFound(address);
            break;
        }
        [[fallthrough]];
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        emit NavigateComplete(address);
        emit DocumentComplete(address);
        break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        emit DocumentComplete(m_view->url().toString(QUrl::FullyEncoded));
        break;
    }
}

void CVQWebHtmlControl::Navigate(const QString& address) {
    m_view->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    // TolerantMode accepts addresses with unencoded characters such as spaces.
    m_view->load(QUrl(address, QUrl::TolerantMode));
}

void CVQWebHtmlControl::Stop() {
    m_view->stop();
}

void CVQWebHtmlControl::SetZoomLevel(int level) {
    // Levels outside 0-4 fall back to 2, zoom 1.0; level 3, for example, gives 1.2.
    if (level < 0 || level >= static_cast<int>(kZoomFactors.size()))
        level = 2;
    m_view->setZoomFactor(kZoomFactors[static_cast<std::size_t>(level)]);
}

void CVQWebHtmlControl::SetShrinkMode(bool on) {
    // An unchanged mode returns early, so repeated calls do not rerun the script on the page.
    if (on == m_shrink)
        return;
    m_shrink = on;
    // The stored script is replaced first, so pages loaded from now on follow the new mode.
    InstallShrinkScript();
    // The page on show follows at once; the script serves the pages still to come.
    m_view->page()->runJavaScript(QString::fromLatin1(on ? kShrinkScript : kUnshrinkScript),
                                  QWebEngineScript::ApplicationWorld);
}

void CVQWebHtmlControl::InstallShrinkScript() {
    QWebEngineScriptCollection& scripts = m_view->page()->scripts();
    // Every copy is removed by name, so at most one stays installed, and none while the mode is
    // off.
    for (const QWebEngineScript& script : scripts.find(QString::fromLatin1(kShrinkScriptName)))
        scripts.remove(script);
    if (!m_shrink)
        return;
    QWebEngineScript script;
    script.setName(QString::fromLatin1(kShrinkScriptName));
    script.setSourceCode(QString::fromLatin1(kShrinkScript));
    // DocumentReady together with sub-frames lets the style reach each frame of every later page.
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(true);
    scripts.insert(script);
}

void CVQWebHtmlControl::SetClearType(bool) {
    // The web engine draws text with the system's font settings; the option is kept for the menu.
}

void CVQWebHtmlControl::ShowSource(const QString& html, const QString& imageName,
                                   const QImage& image) {
    QString page = html;
    // The name is replaced only where it stands in double quotes, as in src="name", and each such
    // place gets the same data address. An empty name or a null image leaves the HTML unchanged.
    if (!imageName.isEmpty() && !image.isNull())
        page.replace(QLatin1Char('"') + imageName + QLatin1Char('"'),
                     QLatin1Char('"') + ImageAsDataAddress(image) + QLatin1Char('"'));
    m_view->setHtml(page);
    m_view->page()->runJavaScript(QStringLiteral("window.scrollTo(0, 0);"),
                                  QWebEngineScript::ApplicationWorld);
}
