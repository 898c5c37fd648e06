// The tree control of the Projects pane: the root, folders and project entries, the current
// project in bold, folders renamed in place, entries moved by drag and drop.
#pragma once

#include "desktop/model/projects_clipboard.h"

#include <QTreeView>
#include <vector>

class CVQProjectsModel;
struct CVQProjectNode;

class CVQProjectTree : public QTreeView {
    Q_OBJECT

public:
    CVQProjectTree(CVQProjectsModel& model, QWidget* parent);

    CVQProjectsModel& Model() const { return m_model; }
    // The selected node; none when nothing is selected.
    CVQProjectNode* Selected() const;
    void Select(const CVQProjectNode* node);
    // Expands the folders that the list keeps expanded.
    void ApplyExpansion();
    // What a drop of node on target does (the root when target is none): moved as the list's
    // rules say; false when refused.
    bool DropOn(CVQProjectNode& node, CVQProjectNode* target);

signals:
    // Enter or a double-click on an entry.
    void Activated(CVQProjectNode* node);
    // The Delete key.
    void DeleteRequested();
    // Entries of another program dropped on target.
    void ProjectsDropped(const std::vector<CVQClipProject>& projects, CVQProjectNode* target);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    CVQProjectNode* NodeAt(const QPoint& position) const;
    CVQProjectNode* DraggedNode(const QMimeData& data) const;

    CVQProjectsModel& m_model;
};
