// A tool button whose menu opens without blocking.
#include "desktop/shell/ribbon/menu_button.h"

#include "desktop/shell/accessible_names.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QMenu>

namespace {

// What a screen reader sees of the button: its caption, a menu button (or a button with a menu
// beside it when it also runs a command), and the actions that open the menu or press it.
class CVQAccessibleMenuButton : public QAccessibleWidget {
public:
    explicit CVQAccessibleMenuButton(CVQMenuButton* button)
        : QAccessibleWidget(button, QAccessible::ButtonMenu) {}

    // The mode may change after the interface was made.
    QAccessible::Role role() const override {
        // With InstantPopup the whole button opens the menu; any other mode is reported as a
        // drop-down beside a command.
        return Button()->popupMode() == QToolButton::InstantPopup ? QAccessible::ButtonMenu
                                                                  : QAccessible::ButtonDropDown;
    }

    QString text(QAccessible::Text t) const override {
        QString text = QAccessibleWidget::text(t);
        // Only an empty name is replaced: the spoken caption first, and the tooltip when even that
        // is empty.
        if (t != QAccessible::Name || !text.isEmpty())
            return text;
        text = vq::SpokenCaption(Button()->text()).simplified();
        return text.isEmpty() ? Button()->toolTip() : text;
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.hasPopup = true;
        // PopUpMenu holds the button down while its menu shows, so this reads pressed then.
        state.pressed = Button()->isDown();
        return state;
    }

    QStringList actionNames() const override {
        QStringList names;
        // A disabled button offers only the base class's actions.
        if (Button()->isEnabled()) {
            names << showMenuAction();
            // Pressing is offered separately only in MenuButtonPopup mode, where the button also
            // runs a command.
            if (Button()->popupMode() == QToolButton::MenuButtonPopup)
                names << pressAction();
        }
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (!Button()->isEnabled())
            return;
        if (action == showMenuAction())
            Button()->PopUpMenu();
        else if (action == pressAction())
            Button()->click();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    // The cast relies on MenuButtonFactory making this interface only for CVQMenuButton objects.
    CVQMenuButton* Button() const { return static_cast<CVQMenuButton*>(widget()); }
};

QAccessibleInterface* MenuButtonFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("CVQMenuButton") && object && object->isWidgetType())
        return new CVQAccessibleMenuButton(static_cast<CVQMenuButton*>(object));
    return nullptr;
}

} // namespace

CVQMenuButton::CVQMenuButton(QWidget* parent) : QToolButton(parent) {
    // The function-local static installs the factory once, at the first button made.
    static const bool installed = [] {
        QAccessible::installFactory(MenuButtonFactory);
        return true;
    }();
    (void)installed;
}

QMenu* CVQMenuButton::ButtonMenu() const {
    // A menu set on the button wins over that of its default action.
    if (QMenu* own = menu())
        return own;
    return defaultAction() ? defaultAction()->menu<QMenu*>() : nullptr;
}

void CVQMenuButton::PopUpMenu() {
    QMenu* shown = ButtonMenu();
    // Nothing happens without a menu, on a disabled button, or when the menu is already showing.
    if (!shown || !isEnabled() || shown->isVisible())
        return;
    setDown(true);
    // SingleShotConnection disconnects after the first aboutToHide, so repeated pop-ups add no
    // lasting connections.
    connect(
        shown, &QMenu::aboutToHide, this, [this] { setDown(false); }, Qt::SingleShotConnection);
    // popup() returns at once, unlike exec(); the menu opens at the button's bottom-left corner,
    // in global coordinates.
    shown->popup(mapToGlobal(rect().bottomLeft()));
}
