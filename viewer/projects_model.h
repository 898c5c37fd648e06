// The projects list as a model: one row per contents file found, sorted by title.
#pragma once

#include "viewer/project_search.h"

#include <QAbstractListModel>
#include <QIcon>
#include <vector>

class CVQProjectsModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit CVQProjectsModel(QObject* parent);

    // Frees the old entries and takes the new ones, sorted ascending by title (case ignored).
    void SetEntries(std::vector<CVQProjectEntry> entries);
    const CVQProjectEntry* Entry(const QModelIndex& index) const;

    int rowCount(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<CVQProjectEntry> m_entries;
    QIcon m_icon;
};
