// What a front end does for a download session: it shows the countdowns, asks the questions and
// ends the program; the session decides when.
#pragma once

#include <string>

class CVQStopSignal;
struct CVQOutdatedQuestion;

class CVQSessionFront {
public:
    virtual ~CVQSessionFront() = default;

    // --- On the download's control thread, never the front's ----------------------------------
    // Counts seconds down showing text (its "%d" the seconds left); false skips what follows. It
    // returns false at once when stop is set, so that closing the project never waits for it.
    virtual bool Countdown(int seconds, const std::string& text, const CVQStopSignal& stop) = 0;
    // True lets the outdated files go; false at once when stop is set.
    virtual bool ConfirmOutdated(const CVQOutdatedQuestion& question,
                                 const CVQStopSignal& stop) = 0;
    // The run has ended (not when the project is being closed). Returns at once: the front takes
    // the end in on its own thread with the session's RunEnded, now or when the project's last
    // notice of the run (CVQDocObserver::RunEnded) reaches it.
    virtual void RunEndNoticed() {}

    // --- On the front's thread ------------------------------------------------------------------
    // Why a start was refused (another program holds the project's lock). unattended: nobody is
    // there to close a message.
    virtual void Refused(const std::string& text, bool unattended) = 0;
    // The follow-up's countdown before the computer shuts down; true to go ahead.
    virtual bool FollowUpCountdown(int seconds, const std::string& text) = 0;
    // The program's options are written before a shutdown by a program that keeps them.
    virtual void SaveOptions() {}
    // True when the system accepted the request.
    virtual bool ShutDownComputer();
    // The follow-up ends the program: a window closes, a terminal run simply ends.
    virtual void CloseProgram() {}
};
