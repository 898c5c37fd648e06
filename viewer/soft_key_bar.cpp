/*
 * Builds the bottom soft-key bar from two equal-width push buttons. Callers set each key's text,
 * and for the right key a menu. An empty text disables a key and makes its text invisible.
 * Pressing the left key emits LeftKeyPressed. Pressing the right key emits RightKeyPressed and
 * then pops up the stored menu above the key.
 */
#include "viewer/soft_key_bar.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>

namespace {

// Disabled keys get transparent text, so a key with no text shows nothing at all, not greyed text.
constexpr const char* kBarStyle =
    "CVQSoftKeyBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #4a5968,"
    " stop:1 #1f2830); }"
    "QPushButton { color: white; background: transparent; border: none; font-weight: bold;"
    " padding: 6px 14px; }"
    "QPushButton:pressed { background: rgba(255, 255, 255, 60); }"
    "QPushButton:disabled { color: transparent; }";

} // namespace

CVQSoftKeyBar::CVQSoftKeyBar(QWidget* parent)
    : QWidget(parent), m_left(new QPushButton(this)), m_right(new QPushButton(this)) {
    setObjectName(QStringLiteral("SoftKeyBar"));
    // Without WA_StyledBackground a plain QWidget would not paint the style sheet's gradient.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QString::fromLatin1(kBarStyle));
    m_left->setObjectName(QStringLiteral("LeftSoftKey"));
    m_right->setObjectName(QStringLiteral("RightSoftKey"));
    for (QPushButton* key : {m_left, m_right}) {
        // NoFocus keeps keyboard focus in the current view when a key is tapped.
        key->setFocusPolicy(Qt::NoFocus);
        key->setMinimumHeight(fontMetrics().height() + 20);
    }
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Both keys have stretch 1, so each takes half the bar.
    layout->addWidget(m_left, 1);
    layout->addWidget(m_right, 1);
    // Both keys start blank and disabled, with no menu.
    SetLeftKey(QString());
    SetRightKey(QString(), nullptr);
    connect(m_left, &QPushButton::clicked, this, &CVQSoftKeyBar::LeftKeyPressed);
    connect(m_right, &QPushButton::clicked, this, [this] {
        emit RightKeyPressed();
        PopUpMenu();
    });
}

void CVQSoftKeyBar::SetLeftKey(const QString& text) {
    m_left->setText(text);
    m_left->setEnabled(!text.isEmpty());
}

QString CVQSoftKeyBar::LeftKeyText() const {
    return m_left->text();
}

void CVQSoftKeyBar::SetRightKey(const QString& text, QMenu* menu) {
    m_right->setText(text);
    m_right->setEnabled(!text.isEmpty());
    // Only the pointer is stored; the bar does not take ownership of the menu.
    m_menu = menu;
}

void CVQSoftKeyBar::PopUpMenu() {
    if (!m_menu)
        return;
    // The menu opens upwards from the key, its right edge on the screen's right edge.
    const QSize size = m_menu->sizeHint();
    const QPoint corner = m_right->mapToGlobal(QPoint(m_right->width(), 0));
    // Example: with the key's top-right corner at global (480, 700) and a 200x150 menu, the popup
    // goes to (280, 550). The menu's bottom-right corner then touches the key's top-right corner.
    m_menu->popup(QPoint(corner.x() - size.width(), corner.y() - size.height()));
}
