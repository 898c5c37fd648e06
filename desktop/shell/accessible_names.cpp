// Names for screen readers.
#include "desktop/shell/accessible_names.h"

#include "core/resources/string_ids.h"
#include "desktop/shell/ui_text.h"

#include <QEvent>
#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>

namespace vq {

QString SpokenCaption(const QString& caption) {
    static const QRegularExpression padding(QStringLiteral("\\s+:"));
    static const QRegularExpression accelerator(QStringLiteral("&(.)"));
    QString name = caption;
    name.replace(accelerator, QStringLiteral("\\1"));
    return name.replace(padding, QStringLiteral(":")).trimmed();
}

void NameControl(QWidget* control, const QString& caption) {
    control->setAccessibleName(SpokenCaption(caption));
}

void NameOverflowButton(QToolBar* bar) {
    // Qt's own name for the button the tool bar makes itself.
    if (auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(UiText(IDS_MORE_COMMANDS));
}

namespace {

void OrderBar(QToolBar* bar, QWidget* below) {
    QWidget* previous = nullptr;
    for (QAction* action : bar->actions()) {
        QWidget* button = bar->widgetForAction(action);
        if (!button || action->isSeparator())
            continue;
        button->setFocusPolicy(Qt::TabFocus);
        if (previous)
            QWidget::setTabOrder(previous, button);
        previous = button;
    }
    // In a narrow pane the commands that do not fit wait behind this button.
    if (auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"))) {
        more->setFocusPolicy(Qt::TabFocus);
        if (previous)
            QWidget::setTabOrder(previous, more);
        previous = more;
    }
    if (previous)
        QWidget::setTabOrder(previous, below);
}

// Moving the pane into its dock rebuilds its focus chain: the order is laid again each time.
class CVQTabOrderKeeper : public QObject {
public:
    CVQTabOrderKeeper(QToolBar* bar, QWidget* below) : QObject(bar), m_bar(bar), m_below(below) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
            OrderBar(m_bar, m_below);
        return QObject::eventFilter(watched, event);
    }

private:
    QToolBar* m_bar;
    QWidget* m_below;
};

} // namespace

void ReachByTab(QToolBar* bar, QWidget* below) {
    OrderBar(bar, below);
    if (QWidget* pane = bar->parentWidget())
        pane->installEventFilter(new CVQTabOrderKeeper(bar, below));
}

} // namespace vq
