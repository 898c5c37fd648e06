// The project's URL filters in the settings dialog: action, protocol, the three patterns and
// the weight each filter matches with, in the order they apply; "Add...", "Edit...", "Remove",
// "Move Up" and "Move Down".
#pragma once

#include "core/project/url_filter.h"
#include "desktop/shell/settings/url_filter_dlg.h"

#include <QWidget>

class QTreeWidget;

class CVQUrlFilterList : public QWidget {
    Q_OBJECT

public:
    explicit CVQUrlFilterList(QWidget* parent = nullptr);

    void SetFilters(const CVQUrlArray& filters);
    const CVQUrlArray& Filters() const { return m_filters; }
    QTreeWidget* View() const { return m_view; }
    // With a project open, its "URL Filter" dialogs count what a filter catches.
    void SetCounter(CVQUrlFilterDlg::Counter counter) { m_counter = std::move(counter); }

    // A filter made in the "URL Filter" dialog, appended unless the list holds it already.
    void Add();
    void EditSelected();
    void RemoveSelected();
    void MoveSelected(int step);

private:
    void Show(int selectRow);

    CVQUrlArray m_filters;
    QTreeWidget* m_view;
    CVQUrlFilterDlg::Counter m_counter;
};
