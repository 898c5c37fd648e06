/*
 * Lays out the welcome view. It holds the factory's HTML control, or a word-wrapped label with the
 * page's text when the platform has no HTML control or no factory is given. On platforms with a
 * Continue button, a centred push button goes below. ShowPage applies the options and hands the
 * control the page with its logo; with the label it does nothing.
 */
#include "viewer/welcome_window.h"

#include "viewer/node_icons.h"
#include "viewer/viewer_options.h"
#include "viewer/viewer_platform.h"
#include "viewer/viewer_text.h"
#include "viewer/welcome_page.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Screens narrower than this get the small logo.
constexpr int kNarrowScreen = 220;

} // namespace

CVQWelcomeWindow::CVQWelcomeWindow(const CVQViewerOptions& options,
                                   const CVQViewerPlatform& platform,
                                   const CVQHtmlControlFactory& factory, QWidget* parent)
    : QWidget(parent), m_options(options), m_platform(platform) {
    setObjectName(QString::fromLatin1(VQViewerText(IDS_VIEW_WELCOME)));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (platform.HasHtmlControl() && factory)
        m_control = factory(true, this);
    if (m_control) {
        layout->addWidget(m_control, 1);
    } else {
        // Without an HTML control the welcome text shows as plain rich text.
        QString text = QString::fromStdString(WelcomePageSource(platform));
        // The logo's image tag is cut out, since the label has no logo to show for it.
        text.remove(QStringLiteral("<img src=\"") + QString::fromLatin1(kWelcomeLogoName) +
                    QStringLiteral("\">"));
        auto* label = new QLabel(text, this);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setContentsMargins(8, 16, 8, 8);
        layout->addWidget(label, 1);
    }
    if (!platform.HasContinueButton())
        return;
    // The button sits centred in a strip twice its height.
    m_continue = new QPushButton(QString::fromUtf8(VQViewerText(IDS_KEY_CONTINUE)), this);
    m_continue->setMinimumWidth(100);
    const int strip = 2 * m_continue->sizeHint().height();
    auto* row = new QHBoxLayout;
    // Margins of half the difference centre the button: a 24-pixel button gets a 48-pixel strip,
    // with 12 pixels above and 12 below.
    row->setContentsMargins(0, (strip - m_continue->sizeHint().height()) / 2, 0,
                            (strip - m_continue->sizeHint().height()) / 2);
    row->addStretch(1);
    row->addWidget(m_continue);
    row->addStretch(1);
    layout->addLayout(row);
    connect(m_continue, &QPushButton::clicked, this, &CVQWelcomeWindow::ContinuePressed);
}

void CVQWelcomeWindow::ShowPage() {
    if (!m_control)
        return;
    m_control->ApplyOptions(m_options);
    const QScreen* screen = this->screen();
    // Without a screen the large logo is used. A screen 200 wide gets Logo(48), and one 240 wide
    // gets Logo(128).
    const bool narrow = screen && screen->geometry().width() < kNarrowScreen;
    m_control->ShowSource(QString::fromStdString(WelcomePageSource(m_platform)),
                          QString::fromLatin1(kWelcomeLogoName),
                          CVQNodeIcons::Logo(narrow ? 48 : 128));
}
