// The countdown before an action that follows a download (converting links, synchronising,
// hanging up, shutting down): a text with the seconds left, a bar, OK and Cancel. Reaching the
// end of the count is OK.
#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;
class QTimer;

class CVQCountdownDlg : public QDialog {
    Q_OBJECT

public:
    // text may hold "%d", the seconds left.
    CVQCountdownDlg(int seconds, const QString& text, QWidget* parent = nullptr);

    // Asked on every tick (ten a second): true ends the dialog as Cancel at once, without an
    // answer (the question was withdrawn by a stop).
    void SetWithdrawnCheck(std::function<bool()> withdrawn) { m_withdrawn = std::move(withdrawn); }
    bool WasWithdrawn() const { return m_wasWithdrawn; }
    int SecondsLeft() const;

private:
    void Tick();
    void ShowText();

    QString m_text;
    QLabel* m_label;
    QProgressBar* m_bar;
    QTimer* m_timer;
    std::function<bool()> m_withdrawn;
    int m_ticks = 0; // tenths of a second gone
    int m_seconds;
    bool m_wasWithdrawn = false;
};
