// The change of a window's texts to another language.
#include "desktop/shell/language/retranslator.h"

#include "core/resources/string_table.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTreeWidget>

namespace {

// Calls set(translation) when the translation differs from the text.
template <typename Set> void Change(const CVQRetranslator& r, const QString& text, Set set) {
    if (text.isEmpty())
        return;
    const QString translated = r.Translate(text);
    if (translated != text)
        set(translated);
}

// A caption whose blanks before the colon lined it up in a fixed-width font, as a layout shows it.
QString AlignedCaption(QString text) {
    static const QRegularExpression padding(QStringLiteral("\\s+:"));
    return text.replace(padding, QStringLiteral(":")).trimmed();
}

} // namespace

CVQRetranslator::CVQRetranslator(const CVQTextOf& before, const CVQTextOf& after) {
    const std::vector<int> ids = VQStringIds();
    for (int id : ids)
        Add(before(id), after(id));
    // What the views make of a text: a command prompt's status text and tooltip, a caption
    // without its colon or its padding, a button's name without its "...". Whole texts come
    // first: "Browser" is a tab's name before it is the end of a prompt.
    for (int id : ids) {
        const QString old = before(id);
        const QString now = after(id);
        const QChar newline = QLatin1Char('\n');
        if (old.contains(newline)) {
            Add(old.section(newline, 0, 0), now.section(newline, 0, 0));
            Add(old.section(newline, 1), now.section(newline, 1));
        }
        Add(QString(old).remove(QLatin1Char(':')), QString(now).remove(QLatin1Char(':')));
        Add(AlignedCaption(old), AlignedCaption(now));
        // The name a screen reader says for a control captioned by another one.
        Add(AlignedCaption(QString(old).remove(QLatin1Char('&'))),
            AlignedCaption(QString(now).remove(QLatin1Char('&'))));
        Add(QString(old).remove(QStringLiteral("...")), QString(now).remove(QStringLiteral("...")));
    }
}

// The first identifier of a text decides: two identifiers with the same text in one language
// mostly have the same one in the other. A text that stays the same is kept too, so that no
// part of a longer text takes it over.
void CVQRetranslator::Add(const QString& before, const QString& after) {
    if (before.isEmpty() || m_texts.contains(before))
        return;
    m_texts.insert(before, after);
}

QString CVQRetranslator::Translate(const QString& text) const {
    return m_texts.value(text, text);
}

// Each text is changed once: a second change could take a new text for an old one of another
// identifier (a dialog is a window of its own and a child of the main window).
void CVQRetranslator::RetranslateAll() const {
    QSet<QAction*> actions;
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets) {
        RetranslateWidget(widget);
        for (QAction* action : widget->actions())
            actions.insert(action);
        for (QAction* action : widget->findChildren<QAction*>())
            actions.insert(action);
        if (auto* menu = qobject_cast<QMenu*>(widget))
            actions.insert(menu->menuAction()); // its title
    }
    for (QAction* action : actions)
        RetranslateAction(action);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(window, &change);
    }
}

void CVQRetranslator::RetranslateWidget(QWidget* w) const {
    const CVQRetranslator& r = *this;
    Change(r, w->windowTitle(), [w](const QString& t) { w->setWindowTitle(t); });
    Change(r, w->toolTip(), [w](const QString& t) { w->setToolTip(t); });
    Change(r, w->statusTip(), [w](const QString& t) { w->setStatusTip(t); });
    Change(r, w->accessibleName(), [w](const QString& t) { w->setAccessibleName(t); });
    if (auto* label = qobject_cast<QLabel*>(w))
        Change(r, label->text(), [label](const QString& t) { label->setText(t); });
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        Change(r, button->text(), [button](const QString& t) { button->setText(t); });
    if (auto* group = qobject_cast<QGroupBox*>(w))
        Change(r, group->title(), [group](const QString& t) { group->setTitle(t); });
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        Change(r, edit->placeholderText(),
               [edit](const QString& t) { edit->setPlaceholderText(t); });
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
        Change(r, spin->specialValueText(),
               [spin](const QString& t) { spin->setSpecialValueText(t); });
    if (auto* spin = qobject_cast<QSpinBox*>(w))
        Change(r, spin->suffix(), [spin](const QString& t) { spin->setSuffix(t); });
    if (auto* bar = qobject_cast<QStatusBar*>(w))
        Change(r, bar->currentMessage(), [bar](const QString& t) { bar->showMessage(t); });
    if (auto* tabs = qobject_cast<QTabBar*>(w)) {
        for (int i = 0; i < tabs->count(); ++i) {
            Change(r, tabs->tabText(i), [tabs, i](const QString& t) { tabs->setTabText(i, t); });
            Change(r, tabs->tabToolTip(i),
                   [tabs, i](const QString& t) { tabs->setTabToolTip(i, t); });
        }
    }
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        for (int i = 0; i < combo->count(); ++i)
            Change(r, combo->itemText(i),
                   [combo, i](const QString& t) { combo->setItemText(i, t); });
    }
    if (auto* list = qobject_cast<QListWidget*>(w)) {
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem* item = list->item(i);
            Change(r, item->text(), [item](const QString& t) { item->setText(t); });
        }
    }
    if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
        QTreeWidgetItem* header = tree->headerItem();
        for (int i = 0; header && i < header->columnCount(); ++i)
            Change(r, header->text(i), [header, i](const QString& t) { header->setText(i, t); });
    }
    // Models look their texts up as they are drawn: their headers and rows are drawn again.
    if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model()) {
        QAbstractItemModel* model = view->model();
        if (model->columnCount() > 0)
            emit model->headerDataChanged(Qt::Horizontal, 0, model->columnCount() - 1);
        view->viewport()->update();
    }
}

// The tooltip first: one the action does not set apart follows its text, and would be changed
// twice after it.
void CVQRetranslator::RetranslateAction(QAction* a) const {
    const CVQRetranslator& r = *this;
    Change(r, a->toolTip(), [a](const QString& t) { a->setToolTip(t); });
    Change(r, a->text(), [a](const QString& t) { a->setText(t); });
    Change(r, a->statusTip(), [a](const QString& t) { a->setStatusTip(t); });
}
