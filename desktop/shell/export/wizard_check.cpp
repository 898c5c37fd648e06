// The wizard's checks off the window's thread.
#include "desktop/shell/export/wizard_check.h"

#include "desktop/shell/off_thread.h"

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
    // The continuation runs only while this check is there; the ticket tells whether it is still
    // the running check's.
    vq::RunOffThread(this, [this, ticket, work = std::move(work)] {
        std::function<void()> done = work();
        return std::function<void()>([this, ticket, done = std::move(done)] {
            if (m_running != ticket)
                return;
            m_running.reset();
            m_stop = {};
            emit RunningChanged(false);
            if (done)
                done();
        });
    });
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
