// How the open project reaches the window. Questions and messages come on the window's thread
// and are shown at once; the notices of a running download come from any thread and only go
// into a change set, which the window takes a few times a second.
#pragma once

#include "core/project/change_set.h"
#include "core/project/doc_observer.h"

#include <atomic>
#include <cstdint>
#include <functional>

class QWidget;

class CVQWindowObserver : public CVQDocObserver {
public:
    explicit CVQWindowObserver(QWidget* window) : m_window(window) {}

    CVQChangeSet& Changes() { return m_changes; }
    // A project was opened or saved under a path (the recent-projects list).
    void SetRecentFileHandler(std::function<void(const std::string&)> handler) {
        m_recent = std::move(handler);
    }

    void ShowMessage(const std::string& text, VQIcon icon) override;
    VQAnswer Ask(const std::string& text, bool withCancel, VQAnswer preselected) override;
    bool ChooseSavePath(std::string& path) override;
    int ChooseDownloadType(int offered, int preselected) override;
    void BeginWait(const std::string& text) override;
    void EndWait() override;
    void AddToRecentFiles(const std::string& path) override;

    void StatusText(const std::string& text) override { m_changes.Status(text); }
    void TreeChanged(const CVQTreeNotice& notice) override { m_changes.Tree(notice); }
    void WorkerRow(int worker, const CVQWorkerRow& row) override { m_changes.Row(worker, row); }
    void Progress(int worker, int percent, std::size_t bytes) override {
        m_received += bytes;
        m_changes.Progress(worker, percent);
    }
    // Bytes the transfers received so far, for the speed shown once a second.
    std::uint64_t ReceivedBytes() const { return m_received.load(); }
    void LogLine(const std::string& line) override { m_changes.LogLine(line); }
    void Totals(const CVQDownloadTotals& totals) override { m_changes.Totals(totals); }
    void LogCleared() override { m_changes.LogCleared(); }
    void RunEnded() override { m_changes.RunEnded(); }

private:
    QWidget* m_window;
    CVQChangeSet m_changes;
    std::function<void(const std::string&)> m_recent;
    QWidget* m_wait = nullptr;
    std::atomic<std::uint64_t> m_received{0};
};
