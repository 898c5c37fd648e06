// The wizard's checks on their own threads.
#include "desktop/shell/export/wizard_check.h"

#include <QCoreApplication>
#include <QPointer>
#include <thread>

// Which start a result belongs to: a result whose ticket is no longer the running one is
// dropped.
struct CVQWizardCheck::CVQTicket {};

CVQWizardCheck::CVQWizardCheck(QObject* parent) : QObject(parent) {}

CVQWizardCheck::~CVQWizardCheck() {
    Stop();
}

void CVQWizardCheck::Start(Work work, std::function<void()> stop) {
    Stop();
    auto ticket = std::make_shared<CVQTicket>();
    m_running = ticket;
    m_stop = std::move(stop);
    QPointer<CVQWizardCheck> self(this);
    // Not joined: a wait that cannot be ended (a drive that does not answer) must not hold the
    // wizard or the program; the thread owns all it touches and ends on its own.
    std::thread([self, ticket, work = std::move(work)] {
        std::function<void()> done = work();
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [self, ticket, done = std::move(done)] {
                if (!self || self->m_running != ticket)
                    return;
                self->m_running.reset();
                self->m_stop = {};
                emit self->RunningChanged(false);
                if (done)
                    done();
            },
            Qt::QueuedConnection);
    }).detach();
    emit RunningChanged(true);
}

void CVQWizardCheck::Drop() {
    if (!m_running)
        return;
    Stop();
    emit RunningChanged(false);
}

void CVQWizardCheck::Stop() {
    m_running.reset();
    if (m_stop)
        m_stop();
    m_stop = {};
}
