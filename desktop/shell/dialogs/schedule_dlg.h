// "Schedule": the scheduled projects in their order on the left, the selected one's rule on the
// right. It edits a copy of the program's schedule, taken back with OK.
#pragma once

#include "core/session/schedule.h"

#include <QDialog>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTimeEdit;

class CVQScheduleDlg : public QDialog {
    Q_OBJECT

public:
    // lastDir: where "Insert New Project" starts (and what it leaves there); openProject: the
    // file it preselects.
    CVQScheduleDlg(const CVQSchedule& schedule, std::string& lastDir, const QString& openProject,
                   QWidget* parent);

    // The edited entries, in the list's order (after OK).
    const CVQSchedule& Schedule() const { return m_edit; }

    // The dialog's parts, for the program's tests.
    QListWidget* List() const { return m_list; }
    QComboBox* Intervals() const { return m_interval; }
    QTimeEdit* Time() const { return m_time; }
    QComboBox* Weekday() const { return m_weekday; }
    QSpinBox* Day() const { return m_day; }
    QComboBox* Month() const { return m_month; }
    QWidget* FieldLabel(QWidget* field) const;
    // Appends an entry for a project file and selects it, as "Insert New Project" does.
    void InsertEntry(const QString& path);
    void RemoveEntry();
    void MoveEntry(int by);

    void accept() override;

private:
    void BuildFields(QWidget* parent);
    void Select(int row);
    void StoreFields();
    void ShowFields();
    void FillIntervals(bool first);
    void IntervalChosen();
    void UpdateButtons();
    void InsertDialog();
    void InstallTimer();
    QString ItemText(const CVQScheduleEntry& entry) const;

    CVQSchedule m_edit;
    std::string& m_lastDir;
    QString m_openProject;
    int m_row = -1; // the entry the fields show
    bool m_twelveHour;
    QListWidget* m_list = nullptr;
    QAction* m_insert = nullptr;
    QAction* m_remove = nullptr;
    QAction* m_up = nullptr;
    QAction* m_down = nullptr;
    QFormLayout* m_form = nullptr;
    QComboBox* m_interval = nullptr;
    QTimeEdit* m_time = nullptr;
    QComboBox* m_weekday = nullptr;
    QSpinBox* m_day = nullptr;
    QComboBox* m_month = nullptr;
    QCheckBox* m_disconnect = nullptr;
    QCheckBox* m_shutdown = nullptr;
    QPushButton* m_timer = nullptr;
};
