// A panel of the ribbon.
#include "desktop/shell/ribbon/ribbon_panel.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;
constexpr int kCompactRows = 2; // two captions of two lines each fill the height of a large button

} // namespace

CVQRibbonPanel::CVQRibbonPanel(const QString& caption, QWidget* content, QWidget* parent)
    : QWidget(parent) {
    Build(caption, content);
}

CVQRibbonPanel::CVQRibbonPanel(const QString& caption, const std::vector<QToolButton*>& buttons,
                               QWidget* parent)
    : QWidget(parent), m_buttons(buttons) {
    auto* row = new QWidget(this);
    m_grid = new QGridLayout(row);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(0);
    for (QToolButton* button : m_buttons) {
        button->setParent(row);
        button->setAutoRaise(true);
    }
    m_compact = true; // so that the first SetCompact(false) lays the buttons out
    SetCompact(false);
    Build(caption, row);
}

void CVQRibbonPanel::Build(const QString& caption, QWidget* content) {
    m_content = content;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    layout->addWidget(content, 1);
    auto* label = new QLabel(caption, this);
    label->setAlignment(Qt::AlignHCenter);
    label->setEnabled(false);
    layout->addWidget(label);
}

void CVQRibbonPanel::SetCompact(bool compact) {
    if (m_buttons.empty() || compact == m_compact)
        return;
    m_compact = compact;
    int index = 0;
    for (QToolButton* button : m_buttons) {
        m_grid->removeWidget(button);
        button->setToolButtonStyle(compact ? Qt::ToolButtonTextBesideIcon
                                           : Qt::ToolButtonTextUnderIcon);
        const int icon = compact ? kSmallIcon : kLargeIcon;
        button->setIconSize(QSize(icon, icon));
        if (compact)
            m_grid->addWidget(button, index % kCompactRows, index / kCompactRows, Qt::AlignLeft);
        else
            m_grid->addWidget(button, 0, index);
        ++index;
    }
    // The new sizes count at once for the page that fits its panels into its width.
    m_grid->invalidate();
    if (m_content) {
        m_content->updateGeometry();
        updateGeometry();
    }
}
