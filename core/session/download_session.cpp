// One download of an open project, for both front ends.
#include "core/session/download_session.h"

#include "core/engine/conversion.h"
#include "core/engine/download_engine.h"
#include "core/export/export_job.h"
#include "core/project/doc.h"
#include "core/project/download_lock_hold.h"
#include "core/project/program_options.h"
#include "core/resources/string_table.h"
#include "core/session/download_dial_up.h"
#include "core/session/session_front.h"

#include <algorithm>
#include <utility>

namespace {

constexpr std::chrono::seconds kProgressSaveEvery{2};
constexpr std::chrono::seconds kProgressSaveAtMost{60};

} // namespace

// The follow-up's steps: the project's own are the session's, the program's the front's.
class CVQDownloadSession::CVQFinish : public CVQFinishActions {
public:
    CVQFinish(CVQDoc& doc, CVQSessionFront& front) : m_doc(doc), m_front(front) {}
    bool Countdown(int seconds, int textId) override {
        return m_front.FollowUpCountdown(seconds, VQText(textId));
    }
    void MarkProjectSaveWithoutQuestion() override { m_doc.SetSaveWithoutQuestion(); }
    void SaveOptions() override { m_front.SaveOptions(); }
    void SaveProject() override { m_doc.Save(); }
    bool ShutDownComputer() override { return m_front.ShutDownComputer(); }
    void CloseProgram() override { m_front.CloseProgram(); }

private:
    CVQDoc& m_doc;
    CVQSessionFront& m_front;
};

CVQDownloadSession::CVQDownloadSession(CVQDoc& doc, CVQRas& ras, const CVQProgramOptions& options,
                                       CVQSessionFront& front)
    : m_doc(doc), m_ras(ras), m_options(options), m_front(front),
      m_conversion(std::make_unique<CVQConversion>(doc)),
      m_engine(std::make_unique<CVQDownloadEngine>(doc)) {
    InstallHooks();
}

CVQDownloadSession::~CVQDownloadSession() {
    m_engine->StopForClose();
    m_lockHold.reset();
}

void CVQDownloadSession::InstallHooks() {
    m_conversion->Install(*m_engine);
    CVQEngineHooks& hooks = m_engine->Hooks();
    hooks.countdown = [this](int seconds, const std::string& text, const CVQStopSignal& stop) {
        return m_front.Countdown(seconds, text, stop);
    };
    hooks.confirmOutdated = [this](const CVQOutdatedQuestion& question, const CVQStopSignal& stop) {
        return m_front.ConfirmOutdated(question, stop);
    };
    hooks.autoSync = CVQExportAutoSync::Instance();
    hooks.downloadEnded = [this](const CVQDownloadOutcome& outcome) {
        {
            std::lock_guard lock(m_outcomeLock);
            m_outcome = outcome;
        }
        m_front.RunEndNoticed();
    };
}

// The rules of this run's end: where it came from, and the program's options.
CVQDownloadEnd CVQDownloadSession::EndRules() const {
    CVQDownloadEnd end = m_origin;
    end.optionAutoShutdown = m_options.autoShutdown;
    end.optionAutoDisconnect = m_options.autoDisconn;
    end.connType = m_options.connType;
    return end;
}

VQSessionStart CVQDownloadSession::Start(CVQStartRequest request) {
    if (Runs())
        return VQSessionStart::kRunning;
    // Held until the run's end is saved, so that no other program downloads the project
    // meanwhile.
    auto hold = std::make_unique<CVQDownloadLockHold>(m_doc);
    if (!hold->Held()) {
        m_front.Refused(hold->Refusal(), request.unattended);
        return VQSessionStart::kLocked;
    }
    {
        std::lock_guard lock(m_outcomeLock);
        m_outcome.reset();
    }
    // The line is dialled before the first address and hung up at the end as the command line,
    // the schedule or the options say, after its own countdown.
    m_dialUp = std::make_unique<CVQDownloadDialUp>(m_ras, EndRules());
    m_engine->Hooks().dialUp = m_dialUp.get();
    if (!m_engine->Start(request))
        return VQSessionStart::kNotStarted;
    m_lockHold = std::move(hold);
    const Clock::time_point now = Clock::now();
    m_autoSave.emplace(m_options, now);
    m_nextProgressSave = now + kProgressSaveEvery;
    return VQSessionStart::kStarted;
}

void CVQDownloadSession::Stop() {
    if (Runs())
        m_engine->Stop();
}

void CVQDownloadSession::Pause(bool paused) {
    if (Runs())
        m_engine->Pause(paused);
}

bool CVQDownloadSession::StopForClose(CVQSessionEnd* end) {
    if (m_engine->IsRunning() && !m_engine->StopForClose())
        return false;
    const CVQSessionEnd taken = RunEnded(false);
    if (end)
        *end = taken;
    return true;
}

bool CVQDownloadSession::Runs() const {
    return m_lockHold || m_engine->IsRunning();
}

bool CVQDownloadSession::Paused() const {
    return Runs() && m_doc.Run().paused;
}

bool CVQDownloadSession::WaitUntilEnded(std::chrono::milliseconds wait) {
    return m_engine->WaitUntilEnded(wait);
}

// The auto-save of the options, and with progress saves the project every few seconds. A save
// holds the workers up while it builds the file, so a large tree is saved less often: at most a
// twentieth of the time.
void CVQDownloadSession::Tick(Clock::time_point now) {
    if (!m_lockHold)
        return;
    const bool due = m_autoSave && m_autoSave->Due(now);
    if (!due && !(m_progressSaves && now >= m_nextProgressSave))
        return;
    m_doc.AutoSave();
    const Clock::duration took = Clock::now() - now;
    m_nextProgressSave = Clock::now() + std::clamp<Clock::duration>(took * 20, kProgressSaveEvery,
                                                                    kProgressSaveAtMost);
}

// The run state is saved too: the next start continues where this one ended. A project without
// a file stays modified: closing it asks where it goes.
bool CVQDownloadSession::SaveAtEnd() {
    if (m_doc.PathName().empty()) {
        m_doc.SetModified();
        return true;
    }
    return m_doc.Save();
}

CVQSessionEnd CVQDownloadSession::RunEnded(bool followUp) {
    CVQSessionEnd end;
    if (!m_lockHold)
        return end;
    m_engine->WaitUntilEnded();
    end.ended = true;
    end.saved = SaveAtEnd();
    m_lockHold.reset();
    m_autoSave.reset();
    {
        std::lock_guard lock(m_outcomeLock);
        end.outcome = std::exchange(m_outcome, std::nullopt);
    }
    // A project that could not be saved keeps the program running: closing or shutting down
    // would lose the run's state.
    if (followUp && m_followUp && end.saved && end.outcome)
        FollowUp(*end.outcome);
    return end;
}

void CVQDownloadSession::FollowUp(const CVQDownloadOutcome& outcome) {
    CVQDownloadEnd end = EndRules();
    end.stopped = outcome.stoppedByUser;
    CVQFinish finish(m_doc, m_front);
    RunFollowUp(end, finish);
}
