/*
 * Holds the search results as a flat Qt list model. SetEntries sorts the entries and swaps them in
 * inside a model reset. Each row then answers with its title, one shared globe icon, and its path
 * as a tooltip. Entry maps a view index back to its stored entry, and views use it to find the
 * chosen project.
 */
#include "viewer/projects_model.h"

#include "viewer/node_icons.h"

#include <QDir>
#include <algorithm>

namespace {

constexpr int kIconSize = 24;

} // namespace

CVQProjectsModel::CVQProjectsModel(QObject* parent)
    : QAbstractListModel(parent), m_icon(CVQNodeIcons::Image(0, kIconSize)) {}

void CVQProjectsModel::SetEntries(std::vector<CVQProjectEntry> entries) {
    // The sort is stable, so titles that are equal apart from case keep the search order. It runs
    // before beginResetModel, so views never see an unsorted list.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const CVQProjectEntry& a, const CVQProjectEntry& b) {
                         return QString::fromStdString(a.title).compare(
                                    QString::fromStdString(b.title), Qt::CaseInsensitive) < 0;
                     });
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

const CVQProjectEntry* CVQProjectsModel::Entry(const QModelIndex& index) const {
    // Any index outside the stored rows yields nullptr, and data then returns an empty QVariant.
    if (!index.isValid() || index.row() >= static_cast<int>(m_entries.size()))
        return nullptr;
    return &m_entries[static_cast<std::size_t>(index.row())];
}

int CVQProjectsModel::rowCount(const QModelIndex& parent) const {
    // It is a flat list, so a valid parent has no child rows.
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

QVariant CVQProjectsModel::data(const QModelIndex& index, int role) const {
    const CVQProjectEntry* entry = Entry(index);
    if (!entry)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(entry->title);
    case Qt::DecorationRole:
        return m_icon;
    case Qt::ToolTipRole:
        return QDir::toNativeSeparators(QString::fromStdString(entry->path));
    default:
        return {};
    }
}
