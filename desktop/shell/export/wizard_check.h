// A check of the export wizard that may wait on the network or a disk (the handheld app's status
// page, a drive's free space, the sizes of the stored files), run off the window's thread so that
// the wizard stays responsive. The result comes back to the window's thread; a check that is
// dropped (Cancel, the wizard closed) delivers nothing, and its work ends by itself.
#pragma once

#include <QObject>
#include <functional>
#include <memory>

class CVQWizardCheck : public QObject {
    Q_OBJECT

public:
    // Runs off the window's thread and returns what to do with its result on the window's
    // thread. It may touch only what it owns (copies, shared pointers).
    using Work = std::function<std::function<void()>()>;

    explicit CVQWizardCheck(QObject* parent = nullptr);
    ~CVQWizardCheck() override;

    // Starts work, dropping the result of a check still running. stop, when given, is called
    // (on this thread) when the check is dropped, to end its wait early.
    void Start(Work work, std::function<void()> stop = {});
    // Drops the running check's result.
    void Drop();
    bool Running() const { return m_running != nullptr; }

signals:
    // Running() changed.
    void RunningChanged(bool running);

private:
    struct CVQTicket;

    // Drops the running check without a word (also from the destructor).
    void Stop();

    std::shared_ptr<CVQTicket> m_running;
    std::function<void()> m_stop;
};
