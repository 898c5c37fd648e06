// The Download Info tab.
#include "desktop/shell/download_info/download_info.h"

#include "core/engine/download_engine.h"
#include "core/project/doc.h"
#include "core/project/text_format.h"
#include "core/project/tree_queries.h"
#include "core/resources/string_ids.h"
#include "core/resources/string_table.h"
#include "desktop/model/speed_step.h"
#include "desktop/shell/accessible_names.h"
#include "desktop/shell/download_info/led_display.h"
#include "desktop/shell/download_info/plot_control.h"
#include "desktop/shell/frame.h"
#include "desktop/shell/ui_text.h"

#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The order is shared with BuildCounters, which lays out one row per id, and with ShowCounters,
// which fills the first five rows by index from its count array and the last three by id.
constexpr int kCounterIds[] = {IDS_INFO_FOUND,     IDS_INFO_PROCESSED, IDS_INFO_DOWNLOADED,
                               IDS_INFO_FILTERED,  IDS_INFO_ERRORS,    IDS_INFO_SPEED,
                               IDS_INFO_AVG_SPEED, IDS_INFO_TOTAL_SIZE};

// Builds the text from the localized unit and the speed format string, then trims surrounding
// whitespace before it goes into a right-aligned counter label.
QString SpeedText(double kbPerSecond) {
    const std::string unit = VQText(IDS_INFO_PLOT_UNIT);
    return QString::fromStdString(VQFormat(IDS_INFO_SPEED_FORMAT, kbPerSecond, unit.c_str()))
        .trimmed();
}

// Seconds since the epoch. This is the clock given to the figures at each tick, and at start when
// the run carries no start time of its own.
std::int64_t Now() {
    return QDateTime::currentSecsSinceEpoch();
}

} // namespace

// The widgets are built first, then the signals are wired. Reset must come last, because it writes
// to m_status, the plot, the counter labels and both LED displays, and those exist only after
// BuildTop and BuildCounters have run.
CVQDownldInfo::CVQDownldInfo(CVQFrame& frame, QWidget* parent) : QWidget(parent), m_frame(frame) {
    m_list = new QTreeWidget(this);
    m_list->setColumnCount(3);
    m_list->setHeaderLabels({vq::UiText(IDS_INFO_COL_FILE), vq::UiText(IDS_INFO_COL_SIZE),
                             vq::UiText(IDS_INFO_COL_STATUS)});
    // The rows never have children, so the root decoration would only waste indentation.
    m_list->setRootIsDecorated(false);
    vq::NameControl(m_list, vq::UiText(IDS_TAB_DOWNLOAD_INFO));
    m_list->setUniformRowHeights(true);
    // "Size" as wide as ten X in the panel's font; "File Name" and "Status" share the rest, so
    // the columns follow the list's width whenever it changes.
    QHeaderView* header = m_list->header();
    // With the last section not stretching, the explicit Stretch modes of columns 0 and 2 split
    // the spare width between them.
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::Fixed);
    header->setSectionResizeMode(2, QHeaderView::Stretch);
    header->resizeSection(1, m_list->fontMetrics().horizontalAdvance(QStringLiteral("XXXXXXXXXX")));
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // itemAt gives null over empty space, and WorkerOf turns that into -1, so clicks outside a
        // row open no menu.
        const int worker = WorkerOf(m_list->itemAt(at));
        if (worker < 0)
            return;
        QMenu menu(this);
        menu.addAction(vq::UiText(IDS_INFO_SHOW_LOCATION), this,
                       [this, worker] { ShowFileLocation(worker); });
        QAction* abort =
            menu.addAction(vq::UiText(IDS_INFO_ABORT), this, [this, worker] { AbortFile(worker); });
        // Abort can only be chosen while the host reports a running download; Show File Location
        // is always offered.
        abort->setEnabled(m_frame.Host().DownloadRuns());
        // The signal reports the position in viewport coordinates, so it is mapped from the
        // viewport, not from the list, before the menu opens there.
        menu.exec(m_list->viewport()->mapToGlobal(at));
    });
    // A double-click on a row whose worker has no stored row, or whose stored address is empty,
    // emits nothing.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { ShowFileLocation(WorkerOf(item)); });

    m_plot = new CVQPlotCtrl(this);
    SetPlotTitle();

    auto* bottom = new QWidget(this);
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    // The plot takes 3 parts of the bottom strip's width and the counters take 2; below, the list
    // and the bottom strip share the height in the same 3 to 2 ratio.
    bottomLayout->addWidget(m_plot, 3);
    bottomLayout->addWidget(BuildCounters(), 2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuildTop());
    layout->addWidget(m_list, 3);
    layout->addWidget(bottom, 2);

    // Every drained change set from the frame comes through OnDrained: statuses, totals, rows,
    // percents and run end.
    frame.OnDrained(this, [this](const CVQChanges& changes) { OnDrained(changes); });
    connect(&frame.Host(), &CVQProjectHost::RunChanged, this, &CVQDownldInfo::OnRunChanged);
    // A project change drops all figures, rows and plot samples.
    connect(&frame.Host(), &CVQProjectHost::ProjectChanged, this, &CVQDownldInfo::Reset);
    connect(&m_timer, &QTimer::timeout, this, &CVQDownldInfo::Tick);
    // The timer runs whether or not a download runs; Tick then only refreshes the counters and
    // times.
    m_timer.start(kTickMs);
    Reset();
}

// Another project was opened or the project closed: its figures are its own, from nothing.
void CVQDownldInfo::Reset() {
    m_figures = {};
    m_totals = {};
    ClearRows();
    // Clearing also sets the plot's scale back to 0 to 100.
    m_plot->Clear();
    m_status->setText(vq::UiText(IDS_INFO_IDLE));
    // This pushes the zeroed totals and figures into the labels and both LED displays.
    ShowCounters();
}

// All three containers are cleared together. m_list->clear() deletes the items, so entries left in
// m_rows would point at deleted items, and ShowRow would never create new ones for those workers.
void CVQDownldInfo::ClearRows() {
    m_list->clear();
    m_rows.clear();
    m_rowValues.clear();
}

// Builds the top strip: the status box, the elapsed and remaining LED boxes, and the speed slider.
// It sets m_status, m_elapsed, m_remaining and m_slider, which the rest of the class uses.
QWidget* CVQDownldInfo::BuildTop() {
    auto* top = new QWidget(this);
    auto* layout = new QHBoxLayout(top);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* statusBox = new QGroupBox(vq::UiText(IDS_INFO_STATUS), top);
    auto* statusLayout = new QVBoxLayout(statusBox);
    m_status = new QLabel(statusBox);
    m_status->setMinimumWidth(140);
    statusLayout->addWidget(m_status);
    layout->addWidget(statusBox, 1);
    for (int id : {IDS_INFO_ELAPSED, IDS_INFO_REMAINING}) {
        auto* box = new QGroupBox(vq::UiText(id), top);
        auto* boxLayout = new QVBoxLayout(box);
        auto* led = new CVQLedDisplay(box);
        // The object names tell the two otherwise identical LED displays apart.
        led->setObjectName(id == IDS_INFO_ELAPSED ? QStringLiteral("ElapsedTime")
                                                  : QStringLiteral("RemainingTime"));
        led->SetText(CVQDownloadFigures::TimeText(0));
        boxLayout->addWidget(led, 0, Qt::AlignCenter);
        layout->addWidget(box);
        (id == IDS_INFO_ELAPSED ? m_elapsed : m_remaining) = led;
    }
    auto* speedBox = new QGroupBox(vq::UiText(IDS_RIBBON_SPEED), top);
    auto* speedLayout = new QHBoxLayout(speedBox);
    m_slider = new QSlider(Qt::Horizontal, speedBox);
    // Steps run from 1 to kFullSpeedStep, and a page step of 1 makes each click on the groove move
    // a single step.
    m_slider->setRange(1, vq::kFullSpeedStep);
    m_slider->setPageStep(1);
    m_slider->setTickPosition(QSlider::TicksBelow);
    // This is only a starting position; OnRunChanged sets the run's own step when a download
    // starts.
    m_slider->setValue(10);
    m_slider->setMinimumWidth(120);
    // User moves of the slider are written into the current document's run; with no document open
    // they change nothing. FollowRun sets the slider under a QSignalBlocker, so engine-driven
    // changes do not come back through here.
    connect(m_slider, &QSlider::valueChanged, this, [this](int step) {
        if (CVQDoc* doc = m_frame.Host().Doc())
            vq::SetSpeedStep(doc->Run(), step);
    });
    speedLayout->addWidget(new QLabel(vq::UiText(IDS_INFO_SLOW), speedBox));
    speedLayout->addWidget(m_slider, 1);
    speedLayout->addWidget(new QLabel(vq::UiText(IDS_INFO_FAST), speedBox));
    layout->addWidget(speedBox, 1);
    return top;
}

// Each counter row holds a text label and a right-aligned value label. The value labels are kept
// in m_counters by string id, for ShowCounters and CounterText.
QWidget* CVQDownldInfo::BuildCounters() {
    auto* box = new QGroupBox(this);
    auto* grid = new QGridLayout(box);
    int row = 0;
    for (int id : kCounterIds) {
        grid->addWidget(new QLabel(vq::UiText(id), box), row, 0);
        auto* value = new QLabel(box);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The minimum width is taken from a sample text, so the column does not widen as the
        // values grow.
        value->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("9999.9 KB/sec")));
        grid->addWidget(value, row, 1);
        m_counters[id] = value;
        ++row;
    }
    // An empty stretching row after the last counter keeps the counters packed at the top.
    grid->setRowStretch(row, 1);
    return box;
}

void CVQDownldInfo::OnRunChanged() {
    CVQDoc* doc = m_frame.Host().Doc();
    // This acts only on a start. It needs a document and a running download, and the figures must
    // not already be running, so repeated RunChanged signals during a run reset nothing. The end
    // of a run is handled by runEnded in OnDrained.
    if (!doc || !m_frame.Host().DownloadRuns() || m_figures.Running())
        return;
    // A run started: everything from zero.
    const std::int64_t start = doc->Run().startTime;
    // Elapsed time counts from the run's own start time when it is positive, otherwise from now.
    m_figures.Start(start > 0 ? start : Now());
    m_totals = {};
    // This is the baseline for the byte deltas. If the observer stands at 5,000,000 here and at
    // 5,120,000 at the first Tick, that tick counts 120,000 bytes.
    m_lastReceived = m_frame.Host().Observer().ReceivedBytes();
    ClearRows();
    m_plot->Clear();
    m_slider->setValue(vq::SpeedStep(doc->Run()));
    // The starting text is one of the phase texts FollowRun recognizes, so the first Tick replaces
    // it with the run's real phase.
    m_status->setText(QString::fromStdString(VQText(IDS_ENGINE_STARTING)));
    ShowCounters();
}

void CVQDownldInfo::OnDrained(const CVQChanges& changes) {
    // A change set can arrive while a download runs but before the figures have started. Starting
    // them first makes the rows and totals below belong to the new run.
    if (!m_figures.Running() && m_frame.Host().DownloadRuns())
        OnRunChanged();
    if (changes.status)
        m_status->setText(QString::fromStdString(*changes.status));
    // The figures change with the status bar's, not a second later.
    if (changes.totals) {
        m_totals = *changes.totals;
        ShowCounters();
    }
    for (const auto& [worker, row] : changes.rows)
        ShowRow(worker, row);
    // Percents only update workers that already have a row; a percent for a worker never shown is
    // dropped.
    for (const auto& [worker, percent] : changes.percents) {
        if (auto found = m_rowValues.find(worker); found != m_rowValues.end()) {
            found->second.percent = percent;
            ShowRow(worker, found->second);
        }
    }
    if (changes.runEnded) {
        // The final Tick must come before End. Tick works only while the figures are running, so
        // it reads the engine's last counters and adds the last plot sample just before the
        // figures stop.
        Tick();
        m_figures.End();
        ShowCounters();
    }
}

// Stores the row's values, which are later used for percent-only updates and for Show File
// Location, then creates the item on first sight of a worker and refreshes its three columns.
void CVQDownldInfo::ShowRow(int worker, const CVQWorkerRow& row) {
    m_rowValues[worker] = row;
    // operator[] inserts a null pointer for a new worker, and the reference lets the assignment
    // below fill that map entry directly.
    QTreeWidgetItem*& item = m_rows[worker];
    if (!item) {
        item = new QTreeWidgetItem;
        // The worker id is kept in column 0's UserRole; WorkerOf reads it back for menus,
        // double-clicks and the ordered insert.
        item->setData(0, Qt::UserRole, worker);
        item->setTextAlignment(1, Qt::AlignCenter);
        item->setTextAlignment(2, Qt::AlignCenter);
        // Rows in the order of the connections.
        int at = 0;
        // A linear scan keeps the rows sorted by worker id. With workers 0, 2 and 5 shown, worker
        // 3 stops at index 2 and goes in before 5.
        while (at < m_list->topLevelItemCount() && WorkerOf(m_list->topLevelItem(at)) < worker)
            ++at;
        m_list->insertTopLevelItem(at, item);
    }
    const bool idle = row.state == VQRowState::kIdle;
    item->setText(0, idle ? QString() : QString::fromStdString(row.address));
    item->setText(1, idle ? QString() : QString::fromStdString(vq::RowSizeText(row.size)));
    const QString status = QString::fromStdString(vq::RowStateText(row.state));
    // A bar is shown only for a downloading row with a known percent. Column 2's own text is then
    // left empty, because the bar's format already carries the status.
    const bool progress = !idle && row.percent >= 0 && row.state == VQRowState::kDownloading;
    ShowProgress(item, progress ? row : CVQWorkerRow{}, status);
    item->setText(2, idle || progress ? QString() : status);
    // The tooltip repeats the full address, which may not fit in the file column.
    item->setToolTip(0, item->text(0));
}

// A transfer of known length shows a bar in the "Status" column, with the status and the
// percentage as its text; any other state the status text alone.
void CVQDownldInfo::ShowProgress(QTreeWidgetItem* item, const CVQWorkerRow& row,
                                 const QString& status) {
    auto* bar = qobject_cast<QProgressBar*>(m_list->itemWidget(item, 2));
    // A negative percent means the length is unknown, so any bar is taken off the row.
    if (row.percent < 0) {
        if (bar)
            m_list->removeItemWidget(item, 2);
        return;
    }
    // The bar is created once per row and then reused on later updates.
    if (!bar) {
        bar = new QProgressBar;
        bar->setRange(0, 100);
        bar->setAlignment(Qt::AlignCenter);
        m_list->setItemWidget(item, 2, bar);
    }
    // The value is clamped, and the text uses the bar's clamped value, so a percent of 130 shows
    // as 100.
    bar->setValue(std::clamp(row.percent, 0, 100));
    bar->setFormat(status + QLatin1Char(' ') +
                   QString::fromStdString(vq::RowPercentText(bar->value())));
    // The accessible name carries the row's address, so each bar is announced by its file and not
    // just as a percentage.
    bar->setAccessibleName(
        QString::fromStdString(VQFormat(IDS_INFO_PROGRESS_NAME, row.address.c_str())));
}

int CVQDownldInfo::WorkerOf(const QTreeWidgetItem* item) const {
    // Returns -1 for a null item; otherwise it reads the worker id that ShowRow stored.
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

void CVQDownldInfo::Tick() {
    CVQDoc* doc = m_frame.Host().Doc();
    // The engine is read only while a document is open and the figures are running. ShowCounters
    // still runs every tick, so the time displays keep updating.
    if (doc && m_figures.Running()) {
        // The engine's own counters, read now; "Found" comes with its last notice.
        const CVQDownloadState& run = doc->Run();
        run.FillTotals(m_totals);
        // When the engine reports no found count yet, the node count of the project tree is shown
        // in its place.
        if (m_totals.found == 0)
            m_totals.found = CVQTreeQueries(*doc).NodeCount();
        const std::uint64_t received = m_frame.Host().Observer().ReceivedBytes();
        // The figures get the bytes received since the last tick. For example, 1,048,576 then
        // 1,150,976 gives 102,400 bytes for this tick.
        m_figures.Tick(received - m_lastReceived, m_totals, Now());
        m_lastReceived = received;
        // One sample per tick; at 1000 ms and 300 samples, the plot covers the last five minutes.
        m_plot->AddSample(m_figures.Speed());
        FollowRun(run);
    }
    ShowCounters();
}

// The status and the slider follow the engine's state: the engine posts a text only when a
// phase begins, and the speed level may change from the ribbon, the menu or the settings.
void CVQDownldInfo::FollowRun(const CVQDownloadState& run) {
    // The slider is left alone while the user holds it, so it is not pulled out from under the
    // pointer. The blocker keeps this engine-driven change from being written back to the run.
    if (!m_slider->isSliderDown() && m_slider->value() != vq::SpeedStep(run)) {
        const QSignalBlocker quiet(m_slider);
        m_slider->setValue(vq::SpeedStep(run));
    }
    // Stopping, the link conversion and the dial-up line keep the texts the engine gave them.
    const QString shown = m_status->text();
    // The label is replaced only while it shows one of the four phase texts. Any other text was
    // posted by the engine for some other state and stays.
    const bool runPhase = std::ranges::any_of(
        std::initializer_list<int>{IDS_ENGINE_STARTING, IDS_ENGINE_DOWNLOADING, IDS_ENGINE_PAUSED,
                                   IDS_ENGINE_SCANNING},
        [&shown](int id) { return shown == QString::fromStdString(VQText(id)); });
    if (!runPhase || run.converting || run.stopRequest.IsSet() || !m_frame.Host().DownloadRuns())
        return;
    // Paused takes precedence over preview (scanning), and preview over downloading.
    const int phase = run.paused    ? IDS_ENGINE_PAUSED
                      : run.preview ? IDS_ENGINE_SCANNING
                                    : IDS_ENGINE_DOWNLOADING;
    const QString text = QString::fromStdString(VQText(phase));
    // When the phase is unchanged, nothing is re-sent, so the status bar is not rewritten every
    // second.
    if (text == shown)
        return;
    m_status->setText(text);
    // The status bar tells the phase too; its totals follow the engine's own notices.
    m_frame.ShowStatus(text);
}

void CVQDownldInfo::ShowCounters() {
    // The order of these counts must match the first five entries of kCounterIds, which the loop
    // indexes in parallel.
    const std::uint64_t counts[] = {m_totals.found, m_totals.processed, m_totals.downloaded,
                                    m_totals.filtered, m_totals.errors};
    for (std::size_t i = 0; i < std::size(counts); ++i)
        m_counters[kCounterIds[i]]->setText(QString::number(counts[i]));
    m_counters[IDS_INFO_SPEED]->setText(SpeedText(m_figures.Speed()));
    m_counters[IDS_INFO_AVG_SPEED]->setText(SpeedText(m_figures.AverageSpeed()));
    m_counters[IDS_INFO_TOTAL_SIZE]->setText(
        QString::fromStdString(vq::SizeText(m_totals.bytesStored)));
    // SetText ignores an unchanged text, so calling this every second repaints the LEDs only when
    // the time actually changes.
    m_elapsed->SetText(CVQDownloadFigures::TimeText(m_figures.Elapsed()));
    m_remaining->SetText(CVQDownloadFigures::TimeText(m_figures.Remaining()));
}

void CVQDownldInfo::SetPlotTitle() {
    m_plot->SetTitle(vq::UiText(IDS_INFO_PLOT_TITLE) + QStringLiteral(" (") +
                     vq::UiText(IDS_INFO_PLOT_UNIT) + QStringLiteral(")"));
}

// The figures and the plot's title are composed here: a change of language composes them again.
void CVQDownldInfo::changeEvent(QEvent* event) {
    // The base handler runs first; only a language change composes the texts again.
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    SetPlotTitle();
    ShowCounters();
}

void CVQDownldInfo::AbortFile(int worker) {
    // With no engine, or with a negative worker from an empty spot in the list, nothing is
    // skipped.
    if (CVQDownloadEngine* engine = m_frame.Host().Engine(); engine && worker >= 0)
        engine->Skip(worker);
}

void CVQDownldInfo::ShowFileLocation(int worker) {
    // The address comes from the last row stored for that worker; an unknown worker or an empty
    // address emits nothing.
    auto found = m_rowValues.find(worker);
    if (found != m_rowValues.end() && !found->second.address.empty())
        emit FileLocationRequested(QString::fromStdString(found->second.address));
}

QString CVQDownldInfo::CounterText(int labelId) const {
    auto found = m_counters.find(labelId);
    // An id that has no counter row gives an empty string.
    return found == m_counters.end() ? QString() : found->second->text();
}

QString CVQDownldInfo::StatusText() const {
    return m_status->text();
}

QString CVQDownldInfo::ElapsedText() const {
    return m_elapsed->Text();
}

QString CVQDownldInfo::RemainingText() const {
    return m_remaining->Text();
}
