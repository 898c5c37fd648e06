#include "viewer/addr_bar.h"

#include "viewer/browser_address.h"
#include "viewer/viewer_text.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

namespace {

// The "go" button's picture: an arrow pointing right.
QIcon GoIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 140, 60));
    p.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
    p.setBrush(Qt::white);
    const qreal u = size / 16.0;
    const QPointF arrow[] = {{4 * u, 6.5 * u}, {8 * u, 6.5 * u}, {8 * u, 4 * u},  {12 * u, 8 * u},
                             {8 * u, 12 * u},  {8 * u, 9.5 * u}, {4 * u, 9.5 * u}};
    p.drawPolygon(arrow, 7);
    return QIcon(pixmap);
}

} // namespace

CVQAddrBar::CVQAddrBar(QWidget* parent)
    : QWidget(parent), m_combo(new QComboBox(this)), m_go(new QToolButton(this)) {
    setObjectName(QString::fromLatin1(VQViewerText(IDS_VIEW_ADDRESS_BAR)));
    m_combo->setObjectName(QStringLiteral("40028"));
    m_go->setObjectName(QStringLiteral("40027"));
    m_combo->setEditable(true);
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->setMaxVisibleItems(5);
    m_combo->lineEdit()->installEventFilter(this);
    m_go->setToolTip(QString::fromUtf8(VQViewerText(IDS_VIEWER_GO)));
    m_go->setAutoRaise(true);
    connect(m_go, &QToolButton::clicked, this, &CVQAddrBar::Go);
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        const QString entry = m_combo->itemText(index);
        if (entry.size() <= static_cast<qsizetype>(kMaxAddressChars))
            Take(entry);
    });
    setFixedHeight(qMax(24, m_combo->sizeHint().height() + 2));
}

// The start of a long address is what tells pages apart, so the field shows it.
void CVQAddrBar::SetAddress(const QString& address) {
    m_combo->setEditText(address);
    m_combo->lineEdit()->setCursorPosition(0);
}

void CVQAddrBar::Go() {
    const QString text = m_combo->currentText().left(static_cast<qsizetype>(kMaxAddressChars));
    if (text.isEmpty())
        return;
    m_combo->insertItem(0, text);
    Take(text);
}

void CVQAddrBar::Take(const QString& text) {
    const std::string completed = CompleteAddressBarText(text.toStdString());
    if (!completed.empty())
        emit AddressEntered(QString::fromStdString(completed));
}

// Return in the edit field presses "go"; the list would otherwise take it as a choice as well.
bool CVQAddrBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_combo->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Go();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The "go" button is a square of the bar's height less 2 at the right edge; the list runs from
// one pixel in from the left to 2 pixels before it.
void CVQAddrBar::resizeEvent(QResizeEvent*) {
    const int side = height() - 2;
    m_go->setGeometry(width() - side - 1, 1, side, side);
    m_go->setIcon(GoIcon(side - 6));
    m_go->setIconSize(QSize(side - 6, side - 6));
    m_combo->setGeometry(1, 1, qMax(0, width() - side - 4), side);
}
