// The URL filter list of the settings dialog.
#include "desktop/shell/settings/url_filter_list.h"

#include "core/engine/url_filter_match.h"
#include "core/resources/string_ids.h"
#include "desktop/shell/accessible_names.h"
#include "desktop/shell/settings/url_filter_dlg.h"
#include "desktop/shell/ui_text.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Any value other than 1, 2, 4 and 8, including the dialog's 15, is shown as the "All" entry.
QString ProtocolText(int protocol) {
    switch (protocol) {
    case 1:
        return vq::UiText(IDS_UF_HTTP);
    case 2:
        return vq::UiText(IDS_UF_HTTPS);
    case 4:
        return vq::UiText(IDS_UF_FTP);
    case 8:
        return vq::UiText(IDS_UF_FILE_PROTOCOL);
    default:
        return vq::UiText(IDS_UF_ALL);
    }
}

// An empty pattern is shown as the "Any" text; the stored pattern stays empty.
QString PatternText(const std::string& pattern) {
    return pattern.empty() ? vq::UiText(IDS_UF_ANY) : QString::fromStdString(pattern);
}

} // namespace

CVQUrlFilterList::CVQUrlFilterList(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("VQ_URL_FILTER"));
    m_view = new QTreeWidget(this);
    m_view->setRootIsDecorated(false);
    vq::NameControl(m_view, vq::UiText(IDS_PS_TAB_URL_FILTERS));
    // The protocol, server, directory and file labels are reused from the dialog with ':' removed.
    m_view->setHeaderLabels({vq::UiText(IDS_UF_ACTION), vq::UiText(IDS_UF_PROTOCOL).remove(':'),
                             vq::UiText(IDS_UF_SERVER).remove(':'),
                             vq::UiText(IDS_UF_DIRECTORY).remove(':'),
                             vq::UiText(IDS_UF_FILE).remove(':'), vq::UiText(IDS_UF_WEIGHT)});
    m_view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto* add = new QPushButton(vq::UiText(IDS_PS_ADD), this);
    auto* edit = new QPushButton(vq::UiText(IDS_PS_EDIT), this);
    auto* remove = new QPushButton(vq::UiText(IDS_PS_REMOVE), this);
    auto* up = new QPushButton(vq::UiText(IDS_PS_UP), this);
    auto* down = new QPushButton(vq::UiText(IDS_PS_DOWN), this);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {add, edit, remove, up, down})
        buttons->addWidget(button);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view, 1);
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, &CVQUrlFilterList::Add);
    connect(edit, &QPushButton::clicked, this, &CVQUrlFilterList::EditSelected);
    // Double-clicking a row does the same as the Edit button and edits the current row.
    connect(m_view, &QTreeWidget::itemDoubleClicked, this, &CVQUrlFilterList::EditSelected);
    connect(remove, &QPushButton::clicked, this, &CVQUrlFilterList::RemoveSelected);
    connect(up, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
    connect(down, &QPushButton::clicked, this, [this] { MoveSelected(1); });
}

// Keeps its own copy of the filters. The first row is selected, or none when the list is empty.
void CVQUrlFilterList::SetFilters(const CVQUrlArray& filters) {
    m_filters = filters;
    Show(m_filters.empty() ? -1 : 0);
}

// Rebuilds every row from m_filters, so a row's index is always the index of its filter. A
// selectRow out of range, such as -1, leaves no row selected.
void CVQUrlFilterList::Show(int selectRow) {
    m_view->clear();
    for (const CVQUrl& filter : m_filters) {
        auto* item = new QTreeWidgetItem(m_view);
        item->setText(0, vq::UiText(filter.include ? IDS_UF_INCLUDE : IDS_UF_EXCLUDE));
        item->setText(1, ProtocolText(filter.protocol));
        item->setText(2, PatternText(filter.server));
        item->setText(3, PatternText(filter.directory));
        item->setText(4, PatternText(filter.file));
        item->setText(5, QString::number(vq::UrlFilterPatternWeight(filter)));
    }
    if (selectRow >= 0 && selectRow < m_view->topLevelItemCount())
        m_view->setCurrentItem(m_view->topLevelItem(selectRow));
}

// The new filter opens blank and is counted when the list has a counter. A filter equal to one
// already listed is not added twice; that existing row is selected instead.
void CVQUrlFilterList::Add() {
    CVQUrlFilterDlg dialog(CVQUrl{}, this);
    if (m_counter)
        dialog.SetCounter(m_counter);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const CVQUrl filter = dialog.Filter();
    const auto known = std::find(m_filters.begin(), m_filters.end(), filter);
    if (known != m_filters.end()) {
        Show(static_cast<int>(known - m_filters.begin()));
        return;
    }
    m_filters.push_back(filter);
    Show(static_cast<int>(m_filters.size()) - 1);
}

// Without a current row, row is -1 and nothing happens. The edited filter replaces the row in
// place; unlike Add, it is not checked against the others for duplicates.
void CVQUrlFilterList::EditSelected() {
    const int row = m_view->indexOfTopLevelItem(m_view->currentItem());
    if (row < 0)
        return;
    CVQUrlFilterDlg dialog(m_filters[static_cast<std::size_t>(row)], this);
    if (m_counter)
        dialog.SetCounter(m_counter);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_filters[static_cast<std::size_t>(row)] = dialog.Filter();
    Show(row);
}

void CVQUrlFilterList::RemoveSelected() {
    const int row = m_view->indexOfTopLevelItem(m_view->currentItem());
    if (row < 0)
        return;
    m_filters.erase(m_filters.begin() + row);
    // The same index stays selected, or the new last row. Example: removing row 2 of 3 leaves 2
    // filters and selects row min(2, 1) = 1. Emptying the list gives -1, which selects nothing.
    Show(std::min(row, static_cast<int>(m_filters.size()) - 1));
}

// step is -1 for Up and 1 for Down. Moving past either end, or having no current row, does
// nothing. The moved filter stays selected at its new row.
void CVQUrlFilterList::MoveSelected(int step) {
    const int row = m_view->indexOfTopLevelItem(m_view->currentItem());
    const int target = row + step;
    if (row < 0 || target < 0 || target >= static_cast<int>(m_filters.size()))
        return;
    std::swap(m_filters[static_cast<std::size_t>(row)],
              m_filters[static_cast<std::size_t>(target)]);
    Show(target);
}
