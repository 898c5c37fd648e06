// Changes the texts a window shows from one language to another: each text that is the old
// language's text of an identifier becomes the new language's. The widgets keep no identifiers,
// so the change goes by text: labels, buttons, group and window titles, tabs, list and combo box
// items, placeholders, tooltips and every action of menus, toolbars and the ribbon. Texts a view
// composes itself (a title with the project's name, figures) it composes again when it receives
// the QEvent::LanguageChange that follows.
#pragma once

#include <QHash>
#include <QString>
#include <functional>

class QAction;
class QWidget;

class CVQRetranslator {
public:
    using CVQTextOf = std::function<QString(int id)>;

    // The texts of every identifier before and after the change.
    CVQRetranslator(const CVQTextOf& before, const CVQTextOf& after);

    // The new text of an old one; the text itself when it is no identifier's.
    QString Translate(const QString& text) const;
    // Every widget of the program and every action, then the QEvent::LanguageChange.
    void RetranslateAll() const;

private:
    void Add(const QString& before, const QString& after);
    void RetranslateWidget(QWidget* widget) const;
    void RetranslateAction(QAction* action) const;

    QHash<QString, QString> m_texts;
};
