// The projects list as a Qt model: one top row for the root, folders and project entries below.
// Every change of the list goes through here, so that the views follow it.
#pragma once

#include "desktop/model/projects_list.h"

#include <QAbstractItemModel>
#include <memory>

class CVQProjectsModel : public QAbstractItemModel {
    Q_OBJECT

public:
    // The format of a dragged entry inside one program: the node's place, as rows from the root.
    static constexpr const char* kInternalFormat = "application/x-velloquin-projects-node";

    explicit CVQProjectsModel(std::unique_ptr<CVQProjectsList> list, QObject* parent = nullptr);
    ~CVQProjectsModel() override;

    CVQProjectsList& List() { return *m_list; }
    CVQProjectNode* Node(const QModelIndex& index) const;
    QModelIndex IndexOf(const CVQProjectNode* node) const;

    CVQProjectNode& AddFolder(CVQProjectNode& parent, const std::string& name);
    CVQProjectNode& AddProject(CVQProjectNode& parent, const std::string& name,
                               const std::string& file);
    void Remove(CVQProjectNode& node);
    int RemoveProjects(const std::string& file);
    bool Move(CVQProjectNode& node, CVQProjectNode& target);
    CVQProjectNode& ProjectOpened(const std::string& file, const std::string& title,
                                  CVQProjectNode* selected);
    void SetCurrent(CVQProjectNode* node);
    void SetStatus(CVQProjectNode& node, int status);
    void SetName(CVQProjectNode& node, const std::string& name);
    void SetFile(CVQProjectNode& node, const std::string& file);
    void SetExpanded(const QModelIndex& index, bool expanded);
    // While a download runs nothing is moved or renamed.
    void SetEditable(bool editable) { m_editable = editable; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

private:
    void Changed(const CVQProjectNode* node);

    std::unique_ptr<CVQProjectsList> m_list;
    bool m_editable = true;
};
