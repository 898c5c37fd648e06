// The ribbon's key tips.
#include "desktop/shell/ribbon/key_tips.h"

#include "core/resources/string_ids.h"
#include "desktop/shell/ribbon/menu_button.h"
#include "desktop/shell/ui_text.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>
#include <QSlider>
#include <QTabBar>
#include <QToolButton>
#include <algorithm>

namespace {

// The letters a name offers, best first: the one "&" marks, the first of each word, the others.
QStringList Candidates(const QString& name) {
    // The list may repeat letters, and that costs nothing because AssignLetters takes only the
    // first free one. For "&Open File" it reads O (the mark), then O and F (word starts), then O P
    // E N F I L E, then the digits 1 to 9.
    QStringList candidates;
    // A mark is a "&" with a character after it that is not another "&". That character,
    // upper-cased, becomes the first choice.
    const int mark = name.indexOf(QRegularExpression(QStringLiteral("&[^&]")));
    if (mark >= 0)
        candidates << name.mid(mark + 1, 1).toUpper();
    // Every "&" is dropped before words are scanned, so "Sa&ve" reads as the one word "Save".
    QString plain = name;
    plain.remove(QLatin1Char('&'));
    bool wordStart = true;
    for (QChar c : plain) {
        if (c.isLetter() && wordStart)
            candidates << QString(c.toUpper());
        // Any character that is neither a letter nor a digit starts a new word. For example, "Add
        // URL filter" offers A, U and F, and "Re-run" offers R twice.
        wordStart = !c.isLetterOrNumber();
    }
    for (QChar c : plain) {
        if (c.isLetter())
            candidates << QString(c.toUpper());
    }
    // The digits come last, so a name with no free letter still gets one. A tip whose whole list
    // is taken keeps an empty letter.
    for (char digit = '1'; digit <= '9'; ++digit)
        candidates << QString(QLatin1Char(digit));
    return candidates;
}

// Each tip without a letter takes the first of its name's letters that no other tip has. A given
// letter that an earlier tip has already (a translation may give two alike) is chosen anew.
template <typename Tips> void AssignLetters(Tips& tips) {
    // First pass: given letters are kept in vector order, so of two tips with the same given
    // letter, the earlier keeps it and the later is cleared.
    QSet<QString> taken;
    for (auto& tip : tips) {
        if (taken.contains(tip.letter))
            tip.letter.clear();
        if (!tip.letter.isEmpty())
            taken.insert(tip.letter);
    }
    // Second pass, also in vector order: earlier tips get their best free letter before later tips
    // are served.
    for (auto& tip : tips) {
        if (!tip.letter.isEmpty())
            continue;
        for (const QString& letter : Candidates(tip.name)) {
            if (!taken.contains(letter)) {
                tip.letter = letter;
                taken.insert(letter);
                break;
            }
        }
    }
}

// Tool buttons give their default action's text, so the command's full name rather than the ribbon
// label. Check boxes give their text, and anything else its accessible name. Without an accessible
// interface the name is empty, and Candidates then offers only digits.
QString NameOf(QWidget* widget) {
    if (auto* button = qobject_cast<QToolButton*>(widget); button && button->defaultAction())
        return button->defaultAction()->text(); // with the "&" of the command's name
    if (auto* box = qobject_cast<QCheckBox*>(widget))
        return box->text();
    QAccessibleInterface* control = QAccessible::queryAccessibleInterface(widget);
    return control ? control->text(QAccessible::Name) : QString();
}

// The letter the string table gives; none when a language file gives more than one character,
// so that the name's first free letter serves.
QString TableLetter(int id) {
    const QString letter = vq::UiText(id).trimmed().toUpper();
    // For example, " f " becomes "F" and is kept, while "Fi" gives an empty letter, which
    // AssignLetters fills from the name.
    return letter.size() == 1 && letter.at(0).isLetterOrNumber() ? letter : QString();
}

QRect AreaOf(const QWidget* widget, const QWidget* window) {
    // The widget's own size, placed at its top-left corner mapped into the window's coordinates.
    return {widget->mapTo(window, QPoint(0, 0)), widget->size()};
}

// The typed letter of a key with Alt held, when the text does not give it.
QString LetterOfKey(int key, const QString& text) {
    // With Alt held the event's text may be empty, so the key code is used instead.
    if (!text.isEmpty() && text.at(0).isLetterOrNumber())
        return text.toUpper();
    // Only codes up to 0xff are read as characters. Qt::Key_A to Key_Z and Key_0 to Key_9 equal
    // their upper-case ASCII codes, while function and navigation keys lie above 0xff and give an
    // empty letter.
    if (key > 0 && key <= 0xff && QChar(key).isLetterOrNumber())
        return QString(QChar(key)).toUpper();
    return {};
}

} // namespace

// The bar is the parent, so the key tips are deleted with it. The filter is application-wide so
// that keys reach it before the focused widget; InWindow narrows it to the ribbon's window.
CVQKeyTips::CVQKeyTips(CVQKeyTipTargets& ribbon) : QObject(&ribbon.Bar()), m_ribbon(ribbon) {
    qApp->installEventFilter(this);
}

CVQKeyTips::~CVQKeyTips() {
    // Deletes the labels, which are children of the window and not of this object.
    Hide();
}

QString CVQKeyTips::LetterOf(const QWidget* target) const {
    // The first match wins. A menu button has two tips on one target (the command, then its menu),
    // so this returns the command's letter.
    for (const CVQKeyTip& tip : m_tips) {
        if (tip.target == target)
            return tip.letter;
    }
    return {};
}

QStringList CVQKeyTips::Letters() const {
    QStringList letters;
    // Kept in m_tips order, including empty entries for tips that got no letter.
    for (const CVQKeyTip& tip : m_tips)
        letters << tip.letter;
    return letters;
}

bool CVQKeyTips::InWindow(QObject* watched) const {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Widgets of other top-level windows, such as dialogs, are ignored, and so is everything while
    // the bar is hidden.
    return widget && widget->window() == m_ribbon.Bar().window() && m_ribbon.Bar().isVisible();
}

bool CVQKeyTips::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        if (!InWindow(watched))
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // The filter's result is KeyPress's: true swallows the key.
        return KeyPress(key->key(), key->modifiers(), key->text());
    }
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!InWindow(watched) || key->key() != Qt::Key_Alt)
            return false;
        // m_altAlone is cleared by any other key, mouse press or deactivation between press and
        // release. So Alt+Tab or Alt+F does not toggle the tips on release.
        const bool alone = m_altDown && m_altAlone;
        m_altDown = false;
        if (!alone)
            return false;
        if (m_row == VQRow::kNone)
            Show(VQRow::kCategories);
        else
            Hide();
        return true;
    }
    // A mouse press anywhere in the application hides the tips, since it is not filtered by
    // InWindow. A deactivation hides them only when it is the ribbon's window that lost
    // activation.
    case QEvent::MouseButtonPress:
    case QEvent::WindowDeactivate:
        m_altAlone = false;
        if (m_row != VQRow::kNone &&
            (event->type() == QEvent::MouseButtonPress || watched == m_ribbon.Bar().window()))
            Hide();
        return false;
    case QEvent::Resize:
        // Resize only matters for the ribbon's window, since every area is in its coordinates.
        if (m_row != VQRow::kNone && watched == m_ribbon.Bar().window())
            Hide(); // the letters would stand beside their commands
        return false;
    default:
        return false;
    }
}

bool CVQKeyTips::KeyPress(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    // The Alt press itself is passed on, so menus and other widgets still see it.
    if (key == Qt::Key_Alt) {
        // A release the window did not see (a menu had the keyboard) leaves no trace here.
        m_altDown = true;
        m_altAlone = true;
        return false;
    }
    m_altAlone = false;
    // Only a plain F10 toggles the tips; Shift+F10 and the like pass through.
    if (key == Qt::Key_F10 && modifiers == Qt::NoModifier) {
        if (m_row == VQRow::kNone)
            Show(VQRow::kCategories);
        else
            Hide();
        return true;
    }
    if (modifiers == Qt::AltModifier) {
        // Alt with a letter of the first row: that category, or the application button's menu.
        const QString letter = LetterOfKey(key, text);
        // The category tips are built afresh here, so Alt+letter works whether or not a row is
        // shown. For example, Alt+F finds the main button's table letter, hides the tips and opens
        // its menu.
        std::vector<CVQKeyTip> tips = CategoryTips();
        const auto tip = std::find_if(tips.begin(), tips.end(),
                                      [&](const CVQKeyTip& t) { return t.letter == letter; });
        // An Alt chord with no first-row letter is passed on to menus and shortcuts.
        if (letter.isEmpty() || tip == tips.end())
            return false;
        Hide();
        tip->run();
        return true;
    }
    // From here on, keys are taken only while a row of tips is shown.
    if (m_row == VQRow::kNone)
        return false;
    if (key == Qt::Key_Escape) {
        if (m_row == VQRow::kCommands)
            Show(VQRow::kCategories);
        else
            Hide();
        return true;
    }
    const QString letter = LetterOfKey(key, text);
    // Ctrl, Meta or Alt count as another key. Shift and the keypad flag do not, so Shift+o types
    // "O" like o.
    if (letter.isEmpty() || (modifiers & ~Qt::ShiftModifier & ~Qt::KeypadModifier)) {
        Hide(); // another key goes where it would have gone
        return false;
    }
    Type(letter);
    return true; // a letter no tip has changes nothing
}

// The iterator points into m_tips, which Show and Hide clear.
bool CVQKeyTips::Type(const QString& letter) {
    const auto tip = std::find_if(m_tips.begin(), m_tips.end(),
                                  [&](const CVQKeyTip& t) { return t.letter == letter; });
    // A disabled target does nothing and the tips stay up; its label is drawn grey by Show.
    if (tip == m_tips.end() || !tip->target->isEnabled())
        return false;
    // run is copied because Show or Hide clear m_tips, and the iterator's tip goes with it.
    const std::function<void()> run = tip->run;
    if (tip->opensRow) {
        // The category is selected first, so CommandTips reads the page just chosen.
        run();
        Show(VQRow::kCommands);
        return true;
    }
    Hide(); // before the command, which may open a window of its own
    run();
    return true;
}

CVQKeyTips::CVQKeyTip CVQKeyTips::Tip(const QString& name, QWidget* target, const QRect& area,
                                      std::function<void()> run) {
    // place stays kUnder, opensRow stays false and the letter stays empty unless the caller sets
    // them.
    CVQKeyTip tip;
    tip.name = name;
    tip.target = target;
    tip.area = area;
    tip.run = std::move(run);
    return tip;
}

std::vector<CVQKeyTips::CVQKeyTip> CVQKeyTips::CategoryTips() const {
    const QWidget* window = m_ribbon.Bar().window();
    // The order here (main button, tabs, caption buttons) is the priority AssignLetters gives to
    // letters.
    std::vector<CVQKeyTip> tips;
    CVQMenuButton* main = m_ribbon.MainButton();
    tips.push_back(Tip(main->text(), main, AreaOf(main, window), [main] { main->PopUpMenu(); }));
    tips.back().letter = TableLetter(IDS_KEYTIP_MAIN_BUTTON);
    // Only the first three tabs get table letters; any further tab takes a letter from its name.
    const int letters[] = {IDS_KEYTIP_HOME, IDS_KEYTIP_ADVANCED, IDS_KEYTIP_DOWNLOAD};
    QTabBar* tabs = m_ribbon.Categories();
    CVQKeyTipTargets* ribbon = &m_ribbon;
    for (int i = 0; i < tabs->count(); ++i) {
        // tabRect is in the tab bar's coordinates, so it is shifted by the bar's offset in the
        // window.
        const QRect tab = tabs->tabRect(i).translated(tabs->mapTo(window, QPoint(0, 0)));
        // Every tab's target is the whole tab bar: the labels follow the bar's enabled state, and
        // LetterOf(tabs) gives the first tab's letter.
        tips.push_back(Tip(tabs->tabText(i), tabs, tab, [ribbon, i] { ribbon->ShowCategory(i); }));
        tips.back().opensRow = true;
        if (i < static_cast<int>(std::size(letters)))
            tips.back().letter = TableLetter(letters[i]);
    }
    for (CVQMenuButton* button : m_ribbon.CaptionButtons())
        tips.push_back(
            Tip(NameOf(button), button, AreaOf(button, window), [button] { button->PopUpMenu(); }));
    AssignLetters(tips);
    return tips;
}

std::vector<CVQKeyTips::CVQKeyTip> CVQKeyTips::CommandTips() const {
    const QWidget* window = m_ribbon.Bar().window();
    QWidget* page = m_ribbon.CurrentPage();
    std::vector<CVQKeyTip> tips;
    // Searches recursively, in child order. isVisibleTo(page) skips controls hidden inside the
    // page even while the page itself is hidden, as in a minimized ribbon.
    for (QWidget* widget : page->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(page))
            continue;
        const QRect area = AreaOf(widget, window);
        // This is tested before QAbstractButton because a CVQMenuButton is one too.
        if (auto* menuButton = qobject_cast<CVQMenuButton*>(widget)) {
            tips.push_back(
                Tip(NameOf(widget), widget, area, [menuButton] { menuButton->click(); }));
            // The menu beside the command has a letter of its own, on the button's right edge.
            const QRect edge(area.right() - 6, area.top(), 12, area.height());
            // The menu tip's letter is chosen from this string-table name.
            tips.push_back(Tip(vq::UiText(IDS_MENU_START_TYPES), widget, edge,
                               [menuButton] { menuButton->PopUpMenu(); }));
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            tips.push_back(Tip(NameOf(widget), widget, area, [button] { button->click(); }));
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            // Selecting all lets the next keys replace the field's value.
            tips.push_back(Tip(NameOf(widget), widget, area, [edit] {
                edit->setFocus(Qt::ShortcutFocusReason);
                edit->selectAll();
            }));
        } else if (qobject_cast<QSlider*>(widget)) {
            tips.push_back(Tip(NameOf(widget), widget, area,
                               [widget] { widget->setFocus(Qt::ShortcutFocusReason); }));
        }
    }
    for (CVQKeyTip& tip : tips) {
        const auto* button = qobject_cast<const QToolButton*>(tip.target);
        // Large buttons (text under the icon) get their letter inside the foot.
        if (button && button->toolButtonStyle() == Qt::ToolButtonTextUnderIcon)
            tip.place = VQPlace::kFoot;
        else if (button && button->icon().isNull())
            tip.place = VQPlace::kLeftEdge; // no picture to stand on: half beside the caption
        else
            tip.place = VQPlace::kLeft;
    }
    // No table letters here, so every command's letter comes from its name.
    AssignLetters(tips);
    return tips;
}

void CVQKeyTips::Show(VQRow row) {
    // Hide deletes the old labels and resets m_row before the new row replaces them.
    Hide();
    m_tips = row == VQRow::kCategories ? CategoryTips() : CommandTips();
    m_row = row;
    QWidget* window = m_ribbon.Bar().window();
    for (CVQKeyTip& tip : m_tips) {
        // The labels are children of the window, not of the bar, so they can stand over any part
        // of it; only Hide deletes them.
        tip.label = new QLabel(tip.letter, window);
        tip.label->setObjectName(QStringLiteral("KeyTip"));
        tip.label->setAlignment(Qt::AlignCenter);
        tip.label->setStyleSheet(
            QStringLiteral("QLabel { background: #fffbe0; color: #000; border: 1px solid #6d6d6d;"
                           " border-radius: 2px; padding: 0px 3px; font-weight: bold; }"
                           "QLabel:disabled { color: #9a9a9a; }"));
        tip.label->setEnabled(tip.target->isEnabled());
        // Clicks pass through a label to the control beneath.
        tip.label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    Place();
}

void CVQKeyTips::Place() {
    const QWidget* window = m_ribbon.Bar().window();
    for (CVQKeyTip& tip : m_tips) {
        tip.label->adjustSize();
        // The label is made at least as wide as it is tall, so one letter shows square: 10x18
        // becomes 18x18.
        const QSize size = tip.label->size().expandedTo(QSize(tip.label->height(), 0));
        tip.label->resize(size);
        const QRect& area = tip.area;
        // kUnder centres the label across the area and halves it over the bottom edge. For area
        // (100,40) 60x24, the bottom is 63 and the centre x is 129, so an 18x18 label goes to
        // (120,54).
        QPoint at(area.center().x() - size.width() / 2, area.bottom() - size.height() / 2);
        if (tip.place == VQPlace::kFoot)
            at.setY(area.bottom() - size.height() - 1);
        if (tip.place == VQPlace::kLeft)
            at = {area.left() + 1, area.center().y() - size.height() / 2};
        if (tip.place == VQPlace::kLeftEdge)
            at = {area.left() - size.width() / 2, area.center().y() - size.height() / 2};
        // The labels are kept inside the window. The std::max keeps the upper bound from going
        // below 0 for a label wider than the window, since clamp needs lo <= hi.
        at.setX(std::clamp(at.x(), 0, std::max(0, window->width() - size.width())));
        at.setY(std::clamp(at.y(), 0, std::max(0, window->height() - size.height())));
        tip.label->move(at);
        // Raised above siblings that were added after the label.
        tip.label->raise();
        tip.label->show();
    }
}

void CVQKeyTips::Hide() {
    for (CVQKeyTip& tip : m_tips)
        delete tip.label;
    m_tips.clear();
    m_row = VQRow::kNone;
}
