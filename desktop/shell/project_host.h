// The window's open project and its download: opening, saving and closing with their questions,
// starting, pausing and stopping the download, and the project's end-of-run work. At most one
// project is open; no project is "open" after Close until New or Open.
#pragma once

#include "core/engine/engine_options.h"
#include "core/session/download_session.h"
#include "desktop/shell/window_observer.h"

#include <QObject>
#include <functional>
#include <memory>
#include <string>

class CVQConversion;
class CVQPrivacy;
class CVQDoc;
class CVQDownloadEngine;
class CVQRas;
class CVQWindowFront;
struct CVQProgramOptions;

class CVQProjectHost : public QObject {
    Q_OBJECT

public:
    // options, ras and front outlive the host; window is the parent of the questions.
    CVQProjectHost(const CVQProgramOptions& options, CVQRas& ras, CVQWindowFront& front,
                   QWidget* window);
    // Stops a running download as closing the project does.
    ~CVQProjectHost() override;

    bool IsOpen() const { return m_doc != nullptr; }
    CVQDoc* Doc() const { return m_doc.get(); }
    CVQDownloadEngine* Engine() const { return m_session ? &m_session->Engine() : nullptr; }
    CVQConversion* Conversion() const { return m_session ? &m_session->Conversion() : nullptr; }
    CVQWindowObserver& Observer() { return m_observer; }

    // Close the open project first (its question may cancel); then a new project with the
    // defaults, or the project file at path.
    enum class VQOpenMode { kAsk, kQuiet };
    bool New();
    // A new project filled by fill before anything is closed: the open project stays when
    // fill returns false (the user cancelled) or its close is cancelled.
    bool New(const std::function<bool(CVQDoc&)>& fill);
    // kQuiet: a file that cannot be opened says nothing (the last project, opened at start).
    bool Open(const std::string& path, VQOpenMode mode = VQOpenMode::kAsk);
    // Stops the download (the project is saved with it), then asks about unsaved changes;
    // false when the user cancelled or the download did not end: the project stays open.
    bool Close();
    bool Save();
    bool SaveAs(const std::string& path);
    // The auto-save timer's save: a project with a file while no download runs (the download's
    // session saves it then).
    bool AutoSave();

    bool StartDownload(CVQStartRequest request);
    void StopDownload();
    void PauseDownload(bool paused);
    bool DownloadRuns() const;
    bool DownloadPaused() const;
    // A few times a second on the window's thread: the running download's auto-save.
    void Tick();
    // The window saw the run's end: the end-of-run save, the project lock let go and, with
    // followUp, what the command line, the schedule or the options have follow.
    CVQSessionEnd RunEnded(bool followUp = false);

signals:
    // A project was opened, created or closed.
    void ProjectChanged();
    // A download started or ended, or was paused or resumed.
    void RunChanged();
    // A run's end was taken in with how it ended (not after a stop for closing): the window's
    // scheduled run, if it was one, is over.
    void DownloadEnded();

private:
    void Install(std::unique_ptr<CVQDoc> doc);
    void Drop();
    // The project file or its downloaded files are packed: opening unpacks them.
    static bool IsPacked(const std::string& path);
    void Refuse(const std::string& text, bool ask);

    const CVQProgramOptions& m_options;
    CVQRas& m_ras;
    CVQWindowFront& m_front;
    CVQWindowObserver m_observer;
    // Decrypts a project as it opens and encrypts it as it closes; outlives the project.
    std::unique_ptr<CVQPrivacy> m_privacy;
    std::unique_ptr<CVQDoc> m_doc;
    // The project's downloads; it refers to the project and goes before it.
    std::unique_ptr<CVQDownloadSession> m_session;
};
