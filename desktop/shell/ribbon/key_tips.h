// The ribbon's keyboard path. Alt pressed and released alone (or F10) shows a letter over the
// application button, each category and the caption bar's menus; typing a category's letter
// selects it and shows a letter over each of its commands and fields; typing a command's letter
// runs it; Escape steps back a row. Alt with a letter of the first row acts at once (Alt+F opens
// the application button's menu). The letters of the application button and the categories come
// from the string table; those of the commands from their names, the first free one.
#pragma once

#include <QObject>
#include <QRect>
#include <QString>
#include <functional>
#include <vector>

class CVQMenuButton;
class QLabel;
class QTabBar;
class QWidget;

// What the key tips put letters on: the ribbon's bar and its rows, seen without the ribbon's
// own workings.
class CVQKeyTipTargets {
public:
    // The bar itself: it owns the key tips, and they show only while it is visible.
    virtual QWidget& Bar() = 0;
    virtual CVQMenuButton* MainButton() const = 0;
    virtual QTabBar* Categories() const = 0;
    virtual const std::vector<CVQMenuButton*>& CaptionButtons() const = 0;
    virtual QWidget* CurrentPage() const = 0;
    virtual void ShowCategory(int index) = 0;

protected:
    ~CVQKeyTipTargets() = default;
};

class CVQKeyTips : public QObject {
    Q_OBJECT

public:
    enum class VQRow { kNone, kCategories, kCommands };

    explicit CVQKeyTips(CVQKeyTipTargets& ribbon);
    ~CVQKeyTips() override;

    VQRow Row() const { return m_row; }
    // The letter shown over target, or an empty text.
    QString LetterOf(const QWidget* target) const;
    QStringList Letters() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Where a letter stands on its target: straddling the lower edge of a category or menu,
    // inside the foot of a large button, over the left end of a small control (its picture or
    // its field's border) or on the left edge of a small button without a picture, so that it
    // hides no caption.
    enum class VQPlace { kUnder, kFoot, kLeft, kLeftEdge };

    struct CVQKeyTip {
        QString name; // what the letter is chosen from ("&" marks the first choice)
        QWidget* target;
        QRect area; // the target's place in the window
        VQPlace place = VQPlace::kUnder;
        std::function<void()> run;
        bool opensRow = false; // a category: its commands' letters follow
        QString letter;
        QLabel* label = nullptr;
    };

    static CVQKeyTip Tip(const QString& name, QWidget* target, const QRect& area,
                         std::function<void()> run);

    bool InWindow(QObject* watched) const;
    bool KeyPress(int key, Qt::KeyboardModifiers modifiers, const QString& text);
    void Show(VQRow row);
    void Hide();
    std::vector<CVQKeyTip> CategoryTips() const;
    std::vector<CVQKeyTip> CommandTips() const;
    void Place();
    // Runs the tip whose letter was typed; false when no tip has it.
    bool Type(const QString& letter);

    CVQKeyTipTargets& m_ribbon;
    VQRow m_row = VQRow::kNone;
    std::vector<CVQKeyTip> m_tips;
    bool m_altDown = false;
    bool m_altAlone = false;
};
