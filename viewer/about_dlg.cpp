/*
 * Builds the About box as one white column: an optional Done row at the top, a logo, a bold title,
 * a version line, an about line and an optional soft-key bar, with stretches around the middle
 * block. Both the Done button and the soft key's left key close the dialog through accept().
 */
#include "viewer/about_dlg.h"

#include "viewer/node_icons.h"
#include "viewer/soft_key_bar.h"
#include "viewer/viewer_platform.h"
#include "viewer/viewer_text.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Dialogs narrower than this get the narrower logo.
constexpr int kNarrowDialog = 220;

// The label is centred and word-wrapped, so a long text breaks into several lines.
QLabel* CentredLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

CVQAboutDlg::CVQAboutDlg(const CVQViewerPlatform& platform, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutDlg"));
    setWindowTitle(QString::fromUtf8(VQViewerText(IDS_VIEWER_TITLE)));
    // Copying the parent's geometry makes the box cover the main window and sets the width that
    // the logo size depends on.
    if (parent)
        setGeometry(parent->geometry());
    setStyleSheet(QStringLiteral("CVQAboutDlg { background: white; }"));

    auto* layout = new QVBoxLayout(this);
    // Zero outer margins let the logo and labels use the full width; the Done row and the about
    // line add their own margins.
    layout->setContentsMargins(0, 0, 0, 0);
    if (!platform.IsSmartphone()) {
        m_done = new QPushButton(QString::fromUtf8(VQViewerText(IDS_VIEWER_DONE)), this);
        auto* top = new QHBoxLayout;
        top->setContentsMargins(8, 8, 8, 0);
        top->addStretch(1);
        top->addWidget(m_done);
        layout->addLayout(top);
        connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    }
    // With stretch 1 here and 2 below, a third of the spare height goes above the middle block and
    // two thirds below it.
    layout->addStretch(1);

    auto* logo = new QLabel(this);
    // For example, a 200-pixel-wide dialog gets the 48-pixel logo, and one 220 pixels or wider
    // gets the 128-pixel logo.
    const int logoSize = width() < kNarrowDialog ? 48 : 128;
    logo->setPixmap(QPixmap::fromImage(CVQNodeIcons::Logo(logoSize)));
    logo->setAlignment(Qt::AlignHCenter);
    layout->addWidget(logo);

    QLabel* title = CentredLabel(QString::fromUtf8(VQViewerText(IDS_VIEWER_TITLE)), this);
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.6);
    title->setFont(bold);
    layout->addWidget(title);
    // No separator is put between the two texts, so any space between them must come from the
    // texts themselves.
    layout->addWidget(CentredLabel(QString::fromUtf8(VQViewerText(IDS_VIEWER_VERSION)) +
                                       QString::fromUtf8(VQViewerText(IDS_VIEWER_VERSION_NUMBER)),
                                   this));
    QLabel* line = CentredLabel(QString::fromUtf8(VQViewerText(IDS_VIEWER_ABOUT_LINE)), this);
    line->setContentsMargins(24, 16, 24, 0);
    layout->addWidget(line);
    layout->addStretch(2);

    // This check is separate from the Smartphone one, so the box can show both buttons, either
    // one, or neither.
    if (platform.HasAboutOkKey()) {
        m_softKeys = new CVQSoftKeyBar(this);
        m_softKeys->SetLeftKey(QString::fromUtf8(VQViewerText(IDS_VIEWER_OK)));
        layout->addWidget(m_softKeys);
        connect(m_softKeys, &CVQSoftKeyBar::LeftKeyPressed, this, &QDialog::accept);
    }
}
