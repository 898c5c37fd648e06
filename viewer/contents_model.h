// The loaded project's contents tree as a model over its records.
#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>
#include <vector>

class CVQViewerProject;

class CVQContentsModel : public QAbstractItemModel {
    Q_OBJECT

public:
    CVQContentsModel(const CVQViewerProject& project, QObject* parent);

    // Call after the project was opened or closed.
    void Reload();
    // The record an index shows; -1 for none.
    int RecordOf(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const std::vector<int>& ChildrenOf(int item) const;
    QIcon IconOf(int normal, int selected) const;

    const CVQViewerProject& m_project;
    std::vector<int> m_topLevel;
    mutable QHash<int, QIcon> m_icons; // drawn once per image pair
};
