// A tool button with a menu whose menu opens without blocking: from its key tip, and from a
// screen reader's "showMenu" action, which the button's own accessibility leaves without effect
// when the menu opens on a press. A menu opened inside the reader's request would hold its answer
// until the menu closed.
#pragma once

#include <QToolButton>

class QMenu;

class CVQMenuButton : public QToolButton {
    Q_OBJECT

public:
    explicit CVQMenuButton(QWidget* parent);

    // Shows the menu under the button and returns at once; the button stays down while it shows.
    void PopUpMenu();
    // Its own menu, or that of the command it shows.
    QMenu* ButtonMenu() const;
};
