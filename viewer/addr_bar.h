// The browser's address bar: an editable drop-down list of typed addresses and a "go" button.
#pragma once

#include <QWidget>

class QComboBox;
class QToolButton;

class CVQAddrBar : public QWidget {
    Q_OBJECT

public:
    explicit CVQAddrBar(QWidget* parent);

    // Puts the address the browser goes to into the edit field.
    void SetAddress(const QString& address);
    QComboBox* Combo() const { return m_combo; }
    QToolButton* GoButton() const { return m_go; }

    // The "go" button: takes the edit field's text and remembers it at the top of the list.
    void Go();

signals:
    // Completed text to navigate to (a protocol prefix added where it was missing).
    void AddressEntered(const QString& address);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Take(const QString& text);

    QComboBox* m_combo;
    QToolButton* m_go;
};
