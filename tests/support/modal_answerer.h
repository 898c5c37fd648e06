// Answers the modal windows (message boxes, dialogs) that the code under test opens and waits in,
// one after the other, recording what each one said.
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>

class CVQModalAnswerer : public QObject {
public:
    CVQModalAnswerer();

    // The next message box gets this button clicked.
    void Answer(QMessageBox::StandardButton button);
    // The next modal window of any kind is handed to act, which must close it.
    void Handle(std::function<void(QWidget*)> act);

    // What the answered windows showed: a message box's text, or a dialog's title.
    const QStringList& Texts() const { return m_texts; }
    const QStringList& Titles() const { return m_titles; }
    const std::vector<QMessageBox::Icon>& Icons() const { return m_icons; }
    bool AllAnswered() const { return m_answers.empty(); }

private:
    void Look();

    QTimer m_timer;
    QPointer<QWidget>
        m_last; // cleared when the window goes, so that a new one at its address counts
    std::deque<std::function<void(QWidget*)>> m_answers;
    QStringList m_texts;
    QStringList m_titles;
    std::vector<QMessageBox::Icon> m_icons;
};
