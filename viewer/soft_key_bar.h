// The menu bar at the bottom of the screen: a left soft key whose text and command change with
// the view, and a right soft key "Menu" that opens the view's menu.
#pragma once

#include <QWidget>

class QMenu;
class QPushButton;

class CVQSoftKeyBar : public QWidget {
    Q_OBJECT

public:
    explicit CVQSoftKeyBar(QWidget* parent);

    // An empty text leaves a key blank and without effect.
    void SetLeftKey(const QString& text);
    QString LeftKeyText() const;
    void SetRightKey(const QString& text, QMenu* menu);

    QPushButton* LeftKey() const { return m_left; }
    QPushButton* RightKey() const { return m_right; }

signals:
    void LeftKeyPressed();
    void RightKeyPressed();

private:
    void PopUpMenu();

    QPushButton* m_left;
    QPushButton* m_right;
    QMenu* m_menu = nullptr;
};
