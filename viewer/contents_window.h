// The contents view: the loaded project's tree with an image for each node's kind and state.
#pragma once

#include <QTreeView>

class CVQContentsModel;
class CVQViewerProject;

class CVQContentsWindow : public QTreeView {
    Q_OBJECT

public:
    CVQContentsWindow(const CVQViewerProject& project, QWidget* parent);

    // Fills the tree from the project (empty when none is loaded): the first top-level item and
    // its children are open, the first top-level item is selected.
    void Fill();
    void ExpandTree();
    void CollapseTree();
    void ShowRoot();

    CVQContentsModel* Model() const { return m_model; }
    // The selected item's record; -1 with none.
    int SelectedRecord() const;

signals:
    // An item was double-tapped, or a character key was pressed on it.
    void OpenRequested(int record);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SelectFirstItem();

    CVQContentsModel* m_model;
};
