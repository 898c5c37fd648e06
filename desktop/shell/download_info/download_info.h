// The "Download Info" tab: what the running download is doing, one row per connection, its
// counters, elapsed and remaining time, speeds, the speed plot and the speed slider. It only
// shows: the engine's notices come through the window's change set, and the figures are read
// from the engine's counters once a second.
#pragma once

#include "core/project/change_set.h"
#include "desktop/shell/download_info/download_figures.h"

#include <QTimer>
#include <QWidget>
#include <map>

class CVQLedDisplay;
struct CVQDownloadState;
class CVQFrame;
class CVQPlotCtrl;
class QLabel;
class QSlider;
class QTreeWidget;
class QTreeWidgetItem;

class CVQDownldInfo : public QWidget {
    Q_OBJECT

public:
    static constexpr int kTickMs = 1000;

    explicit CVQDownldInfo(CVQFrame& frame, QWidget* parent = nullptr);

    // The once-a-second refresh (the timer's; tests call it directly).
    void Tick();
    // "Abort File Download" and "Show File Location" on a connection's row.
    void AbortFile(int worker);
    void ShowFileLocation(int worker);

    const CVQDownloadFigures& Figures() const { return m_figures; }
    QTreeWidget* List() const { return m_list; }
    CVQPlotCtrl* Plot() const { return m_plot; }
    QSlider* SpeedSlider() const { return m_slider; }
    // The text a counter shows ("Found", "Speed", ...), by its label's id.
    QString CounterText(int labelId) const;
    QString StatusText() const;
    QString ElapsedText() const;
    QString RemainingText() const;

signals:
    // "Show File Location": the address of the row's file.
    void FileLocationRequested(const QString& address);

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* BuildTop();
    QWidget* BuildCounters();
    void OnDrained(const CVQChanges& changes);
    void OnRunChanged();
    void Reset();
    void ClearRows();
    void ShowRow(int worker, const CVQWorkerRow& row);
    void ShowProgress(QTreeWidgetItem* item, const CVQWorkerRow& row, const QString& status);
    void ShowCounters();
    void SetPlotTitle();
    void FollowRun(const CVQDownloadState& run);
    int WorkerOf(const QTreeWidgetItem* item) const;

    CVQFrame& m_frame;
    CVQDownloadFigures m_figures;
    CVQDownloadTotals m_totals;
    std::uint64_t m_lastReceived = 0;
    std::map<int, QTreeWidgetItem*> m_rows;
    std::map<int, CVQWorkerRow> m_rowValues;
    QLabel* m_status = nullptr;
    CVQLedDisplay* m_elapsed = nullptr;
    CVQLedDisplay* m_remaining = nullptr;
    QTreeWidget* m_list = nullptr;
    QSlider* m_slider = nullptr;
    CVQPlotCtrl* m_plot = nullptr;
    std::map<int, QLabel*> m_counters;
    QTimer m_timer;
};
