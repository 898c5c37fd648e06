// The "Schedule" dialog.
#include "desktop/shell/dialogs/schedule_dlg.h"

#include "core/resources/string_ids.h"
#include "core/session/schedule_timer.h"
#include "desktop/shell/accessible_names.h"
#include "desktop/shell/dialogs/dialog_buttons.h"
#include "desktop/shell/message_box.h"
#include "desktop/shell/ui_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The number of interval choices, read as consecutive string ids from IDS_INTERVAL_DISABLED. The
// first entry is offered one fewer.
constexpr int kIntervalCount = 7;

// Looks for an AP marker, in either case, in the locale's long time format to decide whether the
// time field shows AM/PM.
bool LocaleUsesTwelveHours() {
    const QString format = QLocale().timeFormat(QLocale::LongFormat);
    return format.contains(QLatin1String("AP"), Qt::CaseInsensitive);
}

} // namespace

CVQScheduleDlg::CVQScheduleDlg(const CVQSchedule& schedule, std::string& lastDir,
                               const QString& openProject, QWidget* parent)
    : QDialog(parent), m_lastDir(lastDir), m_openProject(openProject),
      m_twelveHour(LocaleUsesTwelveHours()) {
    // The dialog works on its own copy, so Cancel leaves the caller's schedule as it was, and
    // Schedule() hands back the copy.
    m_edit.CopyFrom(schedule);
    setWindowTitle(vq::UiText(IDS_SCHEDULE_TITLE));

    auto* left = new QVBoxLayout;
    auto* caption = new QLabel(vq::UiText(IDS_SCHEDULE_PROJECTS), this);
    left->addWidget(caption);
    auto* tools = new QToolBar(this);
    tools->setIconSize(QSize(16, 16));
    vq::NameOverflowButton(tools);
    m_insert =
        tools->addAction(QIcon::fromTheme(QStringLiteral("list-add")),
                         vq::UiText(IDS_SCHEDULE_INSERT), this, &CVQScheduleDlg::InsertDialog);
    m_remove =
        tools->addAction(QIcon::fromTheme(QStringLiteral("list-remove")),
                         vq::UiText(IDS_SCHEDULE_REMOVE), this, &CVQScheduleDlg::RemoveEntry);
    m_up = tools->addAction(QIcon::fromTheme(QStringLiteral("go-up")), vq::UiText(IDS_SCHEDULE_UP),
                            this, [this] { MoveEntry(-1); });
    m_down = tools->addAction(QIcon::fromTheme(QStringLiteral("go-down")),
                              vq::UiText(IDS_SCHEDULE_DOWN), this, [this] { MoveEntry(1); });
    left->addWidget(tools);
    m_list = new QListWidget(this);
    m_list->setMinimumWidth(220);
    caption->setBuddy(m_list);
    vq::NameControl(m_list, caption->text()); // a list's name is not taken from its label
    left->addWidget(m_list, 1);

    auto* right = new QWidget(this);
    // BuildFields leaves every row visible, so the size hint below must be taken before Select
    // runs IntervalChosen and hides rows.
    BuildFields(right);
    // Room for every field, so that the dialog keeps its size as a period shows fewer of them.
    right->setMinimumSize(right->sizeHint());

    QDialogButtonBox* buttons =
        vq::OkCancelHelpButtons(this, [] { return VQHelpWindow::kSchedule; });

    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addWidget(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addWidget(buttons);

    // There is one list item per entry, in the schedule's order, so list row n and entry n keep
    // the same index through every insert, remove and move.
    for (const CVQScheduleEntry& entry : m_edit.Entries()) {
        auto* item = new QListWidgetItem(ItemText(entry), m_list);
        item->setToolTip(QString::fromStdString(entry.file));
    }
    connect(m_list, &QListWidget::currentRowChanged, this, &CVQScheduleDlg::Select);
    // Select is called directly because setting the current row emits nothing when the row does
    // not change, as with an empty list staying at -1.
    Select(m_edit.Entries().empty() ? -1 : 0);
    m_list->setCurrentRow(m_row);
}

void CVQScheduleDlg::BuildFields(QWidget* parent) {
    m_interval = new QComboBox(parent);
    m_time = new QTimeEdit(parent);
    m_weekday = new QComboBox(parent);
    // Weekday index 0 is IDS_SUNDAY, and the entry stores the combo index as it is.
    for (int i = 0; i < 7; ++i)
        m_weekday->addItem(vq::UiText(IDS_SUNDAY + i));
    m_day = new QSpinBox(parent);
    // The day is shown 1-based and stored 0-based: a stored day of 0 shows as 1 (see ShowFields
    // and StoreFields).
    m_day->setRange(1, 31);
    m_month = new QComboBox(parent);
    for (int i = 0; i < 12; ++i)
        m_month->addItem(vq::UiText(IDS_JANUARY + i));
    m_disconnect = new QCheckBox(vq::UiText(IDS_SCHEDULE_DISCONNECT), parent);
    m_shutdown = new QCheckBox(vq::UiText(IDS_SCHEDULE_SHUTDOWN), parent);
    m_timer = new QPushButton(vq::UiText(IDS_SCHEDULE_TIMER), parent);
    m_timer->setToolTip(vq::UiText(IDS_SCHEDULE_TIMER_TIP));
    connect(m_timer, &QPushButton::clicked, this, &CVQScheduleDlg::InstallTimer);
    connect(m_interval, &QComboBox::currentIndexChanged, this, &CVQScheduleDlg::IntervalChosen);

    m_form = new QFormLayout;
    m_form->addRow(vq::UiText(IDS_SCHEDULE_INTERVALS), m_interval);
    m_form->addRow(vq::UiText(IDS_SCHEDULE_TIME), m_time);
    m_form->addRow(vq::UiText(IDS_SCHEDULE_WEEKDAY), m_weekday);
    m_form->addRow(vq::UiText(IDS_SCHEDULE_DAY), m_day);
    m_form->addRow(vq::UiText(IDS_SCHEDULE_MONTH), m_month);
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_form);
    layout->addWidget(m_disconnect);
    layout->addWidget(m_shutdown);
    layout->addStretch(1);
    layout->addWidget(m_timer);
}

// The list shows the file name without its last suffix, so "/p/site.backup.vqp" reads
// "site.backup". The full path goes into the tooltip.
QString CVQScheduleDlg::ItemText(const CVQScheduleEntry& entry) const {
    return QFileInfo(QString::fromStdString(entry.file)).completeBaseName();
}

// The fields go to the entry they showed before another one is shown.
void CVQScheduleDlg::Select(int row) {
    StoreFields();
    m_row = row;
    ShowFields();
    UpdateButtons();
}

void CVQScheduleDlg::FillIntervals(bool first) {
    // "Following Previous" follows an entry before it: the first entry has none.
    const int count = first ? kIntervalCount - 1 : kIntervalCount;
    // Refilling is skipped when the count already fits, so moving between two rows that are not
    // first keeps the combo as it is.
    if (m_interval->count() == count)
        return;
    m_interval->clear();
    for (int i = 0; i < count; ++i)
        m_interval->addItem(vq::UiText(IDS_INTERVAL_DISABLED + i));
}

void CVQScheduleDlg::ShowFields() {
    // With no valid row, every field is disabled and nothing more is shown.
    const bool any = m_row >= 0 && m_row < static_cast<int>(m_edit.Entries().size());
    for (QWidget* field : std::initializer_list<QWidget*>{
             m_interval, m_time, m_weekday, m_day, m_month, m_disconnect, m_shutdown, m_timer})
        field->setEnabled(any);
    if (!any)
        return;
    CVQScheduleEntry& entry = m_edit.Entries()[static_cast<std::size_t>(m_row)];
    // The first row gets the shortened list. An entry there that follows another is turned to
    // Disabled in the copy, so it is never shown with a rule the shortened list leaves out.
    FillIntervals(m_row == 0);
    if (m_row == 0 && entry.interval == kIntervalFollowing)
        entry.interval = kIntervalDisabled;
    m_interval->setCurrentIndex(entry.interval);
    m_time->setTime(QTime(entry.hour, entry.minute, entry.second));
    m_weekday->setCurrentIndex(entry.weekday);
    m_day->setValue(entry.day + 1);
    m_month->setCurrentIndex(entry.month);
    m_disconnect->setChecked(entry.disconnect);
    m_shutdown->setChecked(entry.shutdown);
    // IntervalChosen is called directly because setCurrentIndex emits nothing when the index stays
    // the same, yet the visible rows and the time format must match this entry.
    IntervalChosen();
}

void CVQScheduleDlg::StoreFields() {
    // Nothing is stored while no entry is shown (m_row is -1). Insert, Remove and Move rely on
    // this to keep the fields from landing on the wrong entry.
    if (m_row < 0 || m_row >= static_cast<int>(m_edit.Entries().size()))
        return;
    CVQScheduleEntry& entry = m_edit.Entries()[static_cast<std::size_t>(m_row)];
    // A combo with no current item gives -1, which is stored as 0.
    entry.interval = std::max(m_interval->currentIndex(), 0);
    const QTime time = m_time->time();
    entry.hour = time.hour();
    entry.minute = time.minute();
    entry.second = time.second();
    entry.weekday = m_weekday->currentIndex();
    entry.day = m_day->value() - 1;
    entry.month = m_month->currentIndex();
    entry.disconnect = m_disconnect->isChecked();
    entry.shutdown = m_shutdown->isChecked();
}

QWidget* CVQScheduleDlg::FieldLabel(QWidget* field) const {
    return m_form->labelForField(field);
}

// Only the fields a rule reads are shown, so that "Daily" asks for no weekday, day or month;
// "Every" reads the time as a period, without AM or PM.
void CVQScheduleDlg::IntervalChosen() {
    const int interval = m_interval->currentIndex();
    const bool period = interval == kIntervalEvery;
    m_time->setDisplayFormat(m_twelveHour && !period ? QStringLiteral("hh:mm:ss AP")
                                                     : QStringLiteral("HH:mm:ss"));
    // The time row rests on the interval values from kIntervalDaily up to kIntervalEvery lying in
    // one unbroken run.
    m_form->setRowVisible(m_time, interval >= kIntervalDaily && interval <= kIntervalEvery);
    m_form->setRowVisible(m_weekday, interval == kIntervalWeekly);
    m_form->setRowVisible(m_day, interval == kIntervalMonthly || interval == kIntervalYearly);
    m_form->setRowVisible(m_month, interval == kIntervalYearly);
}

void CVQScheduleDlg::UpdateButtons() {
    const int count = static_cast<int>(m_edit.Entries().size());
    // Insert is off once the list holds kMaxEntries. Up is off on the first row and Down on the
    // last, so with 3 entries and row 2 selected, only Up is on.
    m_insert->setEnabled(count < static_cast<int>(CVQSchedule::kMaxEntries));
    m_remove->setEnabled(count > 0 && m_row >= 0);
    m_up->setEnabled(m_row > 0);
    m_down->setEnabled(m_row >= 0 && m_row < count - 1);
}

void CVQScheduleDlg::InsertDialog() {
    // The picker starts at the open project if there is one, otherwise at the last folder used.
    // The chosen file's folder is written back through the reference, so the caller keeps it even
    // if the dialog is then cancelled.
    const QString start =
        m_openProject.isEmpty() ? QString::fromStdString(m_lastDir) : m_openProject;
    const QString path = QFileDialog::getOpenFileName(this, vq::UiText(IDS_SCHEDULE_INSERT), start,
                                                      vq::UiText(IDS_FILTER_PROJECT));
    if (path.isEmpty())
        return;
    m_lastDir = QFileInfo(path).absolutePath().toStdString();
    InsertEntry(path);
}

void CVQScheduleDlg::InsertEntry(const QString& path) {
    // A full list takes nothing, which matches the disabled Insert action.
    if (m_edit.Entries().size() >= CVQSchedule::kMaxEntries)
        return;
    StoreFields();
    CVQScheduleEntry entry;
    entry.file = QFileInfo(path).absoluteFilePath().toStdString();
    m_edit.Entries().push_back(entry);
    auto* item = new QListWidgetItem(ItemText(entry), m_list);
    item->setToolTip(QString::fromStdString(entry.file));
    m_row = -1; // the fields were stored: the new entry's are shown
    // Selecting the appended row emits currentRowChanged, and Select then shows the new entry's
    // default fields.
    m_list->setCurrentRow(m_list->count() - 1);
}

void CVQScheduleDlg::RemoveEntry() {
    const int row = m_row;
    if (row < 0 || row >= static_cast<int>(m_edit.Entries().size()))
        return;
    m_edit.Entries().erase(m_edit.Entries().begin() + row);
    m_row = -1; // nothing to store: the entry is gone
    // Signals are blocked so that taking and reselecting items does not call Select while m_row
    // and the list disagree. Select is called once at the end instead.
    const QSignalBlocker block(m_list);
    delete m_list->takeItem(row);
    // The next row is the one that took the removed entry's place, or else the new last row. An
    // emptied list gives -1, which disables the fields.
    const int next = std::min(row, m_list->count() - 1);
    m_list->setCurrentRow(next);
    Select(next);
}

void CVQScheduleDlg::MoveEntry(int by) {
    const int row = m_row;
    const int to = row + by;
    auto& entries = m_edit.Entries();
    if (row < 0 || to < 0 || to >= static_cast<int>(entries.size()))
        return;
    // The fields are stored before the swap so the moved entry carries its edits. m_row is then
    // cleared so that Select does not store them a second time.
    StoreFields();
    std::swap(entries[static_cast<std::size_t>(row)], entries[static_cast<std::size_t>(to)]);
    const QSignalBlocker block(m_list);
    QListWidgetItem* item = m_list->takeItem(row);
    m_list->insertItem(to, item);
    m_list->setCurrentRow(to);
    m_row = -1;
    Select(to);
}

void CVQScheduleDlg::accept() {
    // The shown entry's edits reach the copy first. The check below covers an entry that reached
    // the top without being shown, such as the second entry after the first one is moved down.
    StoreFields();
    // A first entry cannot follow one before it.
    if (!m_edit.Entries().empty() && m_edit.Entries().front().interval == kIntervalFollowing)
        m_edit.Entries().front().interval = kIntervalDisabled;
    QDialog::accept();
}

// The selected entry as a timer of the user's session: it then runs while the program is closed.
void CVQScheduleDlg::InstallTimer() {
    // The timer is built from the fields as they stand, so they are stored first. With no entry
    // selected, nothing happens.
    StoreFields();
    if (m_row < 0)
        return;
    const CVQScheduleEntry& entry = m_edit.Entries()[static_cast<std::size_t>(m_row)];
    const std::string cli =
        CVQScheduleTimer::TerminalProgram(QCoreApplication::applicationDirPath().toStdString());
    // An empty result from TerminalProgram stops the install here with an error.
    if (cli.empty()) {
        vq::MessageBox(this, vq::UiText(IDS_SCHEDULE_NO_TERMINAL_PROGRAM), QMessageBox::Critical);
        return;
    }
    const std::optional<CVQTimerUnits> units = CVQScheduleTimer::Units(entry, cli);
    // No units means the entry's rule has no timer form, and this is reported as information
    // rather than as an error.
    if (!units) {
        vq::MessageBox(this, vq::UiText(IDS_SCHEDULE_TIMER_RULE), QMessageBox::Information);
        return;
    }
    std::string error;
    if (!CVQScheduleTimer::Install(*units, error)) {
        vq::MessageBox(this, vq::UiFormat(IDS_SCHEDULE_TIMER_FAILED, QString::fromStdString(error)),
                       QMessageBox::Critical);
        return;
    }
    // On success, the name of the installed units is shown.
    vq::MessageBox(this, vq::UiFormat(IDS_SCHEDULE_TIMER_DONE, QString::fromStdString(units->name)),
                   QMessageBox::Information);
}
