// The window's side of a download session: the control thread's countdowns and questions shown
// on the window's thread without blocking it, and the follow-up's countdown, options and closing
// over the main window. The window takes a run's end in when it drains the run's last notice, so
// that the run's last log lines and figures are shown first.
#pragma once

#include "core/session/session_front.h"

#include <QString>
#include <memory>

class CVQAppServices;
class CVQDownloadSession;
class CVQPrompt;
class CVQWindowObserver;
class QMainWindow;

// What the front asks of the main window: a parent for its questions, the project's observer for
// what it only reports, and the window's placement before the options are saved.
class CVQFrontWindow {
public:
    virtual QMainWindow& Window() = 0;
    virtual CVQWindowObserver& Observer() = 0;
    virtual void RecordWindowState() = 0;

protected:
    ~CVQFrontWindow() = default;
};

class CVQWindowFront : public CVQSessionFront {
public:
    // frame and app outlive the front; frame may still be under construction.
    CVQWindowFront(CVQFrontWindow& frame, CVQAppServices& app) : m_frame(frame), m_app(app) {}

    // Before a start: the program's command line and the scheduled run the end follows.
    void PrepareRun(CVQDownloadSession& session) const;

    bool Countdown(int seconds, const std::string& text, const CVQStopSignal& stop) override;
    bool ConfirmOutdated(const CVQOutdatedQuestion& question, const CVQStopSignal& stop) override;
    void Refused(const std::string& text, bool unattended) override;
    bool FollowUpCountdown(int seconds, const std::string& text) override;
    void SaveOptions() override;
    void CloseProgram() override;

private:
    void ShowCountdown(const std::shared_ptr<CVQPrompt>& prompt, int seconds, const QString& text);
    // The question before outdated files go: No unless the user says Yes; it closes by itself
    // when the download stops.
    void AskOutdated(const std::shared_ptr<CVQPrompt>& prompt, const QString& text);

    CVQFrontWindow& m_frame;
    CVQAppServices& m_app;
};
