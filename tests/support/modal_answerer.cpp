/*
 * Every 10 ms a timer looks for the active modal window and, while actions remain queued, hands
 * each new one to the first action that Answer or Handle queued, after recording its title, its
 * text and its icon. Answer queues a click on the given button of a message box, closing any other
 * window instead.
 */
#include "tests/support/modal_answerer.h"

#include <QAbstractButton>
#include <QApplication>

CVQModalAnswerer::CVQModalAnswerer() {
    connect(&m_timer, &QTimer::timeout, this, &CVQModalAnswerer::Look);
    m_timer.start(10);
}

void CVQModalAnswerer::Answer(QMessageBox::StandardButton button) {
    Handle([button](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->button(button))
            box->button(button)->click();
        else
            modal->close();
    });
}

void CVQModalAnswerer::Handle(std::function<void(QWidget*)> act) {
    m_answers.push_back(std::move(act));
}

// From a timer, so that the modal window's own event loop ends once it is answered.
void CVQModalAnswerer::Look() {
    QWidget* modal = QApplication::activeModalWidget();
    // A window already answered is passed over until it is destroyed and the QPointer clears.
    if (!modal || modal == m_last || m_answers.empty())
        return;
    m_last = modal;
    m_titles.push_back(modal->windowTitle());
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        m_texts.push_back(box->text());
        m_icons.push_back(box->icon());
    } else {
        m_texts.push_back(modal->windowTitle());
        m_icons.push_back(QMessageBox::NoIcon);
    }
    // The action leaves the queue before it runs, so a later Look sees the next one.
    const std::function<void(QWidget*)> act = std::move(m_answers.front());
    m_answers.pop_front();
    act(modal);
}
