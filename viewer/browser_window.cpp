#include "viewer/browser_window.h"

#include "viewer/addr_bar.h"
#include "viewer/anim_control.h"
#include "viewer/browser_address.h"
#include "viewer/browser_history.h"
#include "viewer/viewer_options.h"
#include "viewer/viewer_platform.h"
#include "viewer/viewer_text.h"

#include <QDesktopServices>
#include <QLabel>
#include <QStyle>

namespace {

// The animation sits 4 pixels below the control's top and 4 pixels left of its scroll bar.
constexpr int kAnimationMargin = 4;

} // namespace

CVQBrowserWindow::CVQBrowserWindow(CVQViewerOptions& options, CVQBrowserHistory& history,
                                   const CVQViewerPlatform& platform, CVQHtmlControlFactory factory,
                                   QWidget* parent)
    : QWidget(parent), m_options(options), m_history(history), m_factory(std::move(factory)),
      m_openFile([](const QUrl& file) { QDesktopServices::openUrl(file); }),
      m_hasControl(platform.HasHtmlControl() && m_factory), m_addrBar(new CVQAddrBar(this)),
      m_animation(new CVQAnimControl(this)) {
    setObjectName(QString::fromLatin1(VQViewerText(IDS_VIEW_BROWSER)));
    connect(m_addrBar, &CVQAddrBar::AddressEntered, this, &CVQBrowserWindow::AddressEntered);
    if (!m_hasControl) {
        // A platform without an HTML control says so rather than staying blank.
        m_blank = new QLabel(QString::fromUtf8(VQViewerText(IDS_VIEWER_NO_BROWSER)), this);
        m_blank->setAlignment(Qt::AlignCenter);
        m_blank->setWordWrap(true);
    }
    CreateControl();
    LayOut();
}

void CVQBrowserWindow::CreateControl() {
    if (!m_hasControl)
        return;
    m_control = m_factory(m_options.showImages, this);
    if (!m_control)
        return;
    connect(m_control, &CVQHtmlControl::BeforeNavigate, this, &CVQBrowserWindow::OnBeforeNavigate);
    connect(m_control, &CVQHtmlControl::NavigateComplete, this,
            [this](const QString& address) { m_history.Add(address.toStdString()); });
    connect(m_control, &CVQHtmlControl::DocumentComplete, this,
            &CVQBrowserWindow::OnDocumentComplete);
    connect(m_control, &CVQHtmlControl::FileOffered, this, &CVQBrowserWindow::OnFileOffered);
    connect(m_control, &CVQHtmlControl::FileNotFound, this, &CVQBrowserWindow::OnFileNotFound);
    m_control->ApplyOptions(m_options);
    m_control->show();
    m_animation->raise();
}

void CVQBrowserWindow::LayOut() {
    const int barHeight = m_options.addressBar ? m_addrBar->height() : 0;
    m_addrBar->setVisible(m_options.addressBar);
    m_addrBar->setGeometry(0, 0, width(), barHeight);
    if (m_control)
        m_control->setGeometry(0, barHeight, width(), height() - barHeight);
    if (m_blank)
        m_blank->setGeometry(0, barHeight, width(), height() - barHeight);
    if (m_animation->IsRunning())
        m_animation->Start(AnimationCorner());
}

QPoint CVQBrowserWindow::AnimationCorner() const {
    const int top = m_options.addressBar ? m_addrBar->height() : 0;
    return {width() - kAnimationMargin - style()->pixelMetric(QStyle::PM_ScrollBarExtent),
            top + kAnimationMargin};
}

void CVQBrowserWindow::resizeEvent(QResizeEvent*) {
    LayOut();
}

void CVQBrowserWindow::Navigate(const QString& address) {
    if (!m_control)
        return;
    m_control->Navigate(QString::fromStdString(PrepareAddress(address.toStdString())));
}

void CVQBrowserWindow::Back() {
    const std::string previous = m_history.Back();
    if (!previous.empty())
        Navigate(QString::fromStdString(previous));
}

void CVQBrowserWindow::Refresh() {
    if (!m_current.isEmpty())
        Navigate(m_current);
}

void CVQBrowserWindow::Stop() {
    if (m_control)
        m_control->Stop();
}

void CVQBrowserWindow::SetTextSize(int size) {
    m_options.textSize = size;
    if (m_control)
        m_control->SetZoomLevel(size);
}

void CVQBrowserWindow::ToggleFitToScreen() {
    m_options.fitToScreen = !m_options.fitToScreen;
    if (m_control)
        m_control->SetShrinkMode(m_options.fitToScreen);
}

void CVQBrowserWindow::ToggleClearType() {
    m_options.clearType = !m_options.clearType;
    if (m_control)
        m_control->SetClearType(m_options.clearType);
}

void CVQBrowserWindow::ToggleAddressBar() {
    m_options.addressBar = !m_options.addressBar;
    LayOut();
}

void CVQBrowserWindow::ToggleHidePictures() {
    m_options.showImages = !m_options.showImages;
    if (!m_control)
        return;
    delete m_control;
    m_control = nullptr;
    m_animation->Stop();
    m_loading = false;
    CreateControl();
    LayOut();
    Refresh();
}

// The address bar keeps the address of a page that is missing, not the error page's own file, so
// that the user may correct it or go to it again.
void CVQBrowserWindow::OnBeforeNavigate(const QString& address) {
    m_loading = true;
    m_addrBar->SetAddress(address == m_errorPageShown ? m_errorPageFor : address);
    m_animation->Start(AnimationCorner());
}

void CVQBrowserWindow::OnDocumentComplete(const QString& address) {
    m_animation->Stop();
    m_loading = false;
    m_current = address;
}

// A stored file the control cannot show (a PDF, an archive) opens in the program the desktop has
// for its type. A file offered by a server is not fetched behind the user's back.
void CVQBrowserWindow::OnFileOffered(const QString& address) {
    const QUrl url(address);
    if (url.isLocalFile() && m_openFile)
        m_openFile(QUrl::fromLocalFile(url.toLocalFile()));
}

// A link to a page the copy does not hold shows the offline error page rather than a blank one.
void CVQBrowserWindow::OnFileNotFound(const QString& address) {
    if (!m_errorPage || address == m_errorPageShown)
        return;
    if (const std::optional<QString> page = m_errorPage(address)) {
        m_errorPageShown = *page;
        m_errorPageFor = address;
        Navigate(*page);
    }
}
