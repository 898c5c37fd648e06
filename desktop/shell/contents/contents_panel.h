// The "Contents" pane: the open project's contents tree in the site-structure or site-map view,
// with its toolbar, its context menu and the commands that act on the selected nodes.
#pragma once

#include "core/project/change_set.h"
#include "desktop/shell/contents/contents_find.h"
#include "desktop/shell/contents/contents_model.h"

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

class CVQFindDlg;
class CVQFrame;
class QAction;
class QTreeView;

class CVQContentsPanel : public QWidget {
    Q_OBJECT

public:
    CVQContentsPanel(CVQFrame& frame, QWidget* parent = nullptr);
    ~CVQContentsPanel() override;

    CVQContentsModel& Model() { return *m_model; }
    QTreeView* Tree() const { return m_tree; }
    QAction* ViewAction(int textId) const;

    // Fills the view anew from the open project and its view settings ("Update Tree").
    void Rebuild();
    // "Delete Tree": the view empties; the project's tree is untouched.
    void ClearTree();
    // "Show Structure" / "Show Map": the project's VQ_TR_STRUCT, then a rebuild.
    void ShowStructure(bool structure);
    void ExpandAll();
    void CollapseAll();
    void GoToRoot();

    // The selected nodes (site-map folders left out), in the order of the view.
    std::vector<std::uint32_t> SelectedNodes() const;
    // Their addresses (nodes without one left out), for "Copy" and "Add URL Filter".
    std::vector<std::string> SelectedAddresses() const;
    // Selects a node's item and scrolls it into view; false when the node is not shown.
    bool SelectNode(std::uint32_t id);
    // "Show File Location" from the Download Info tab: the node of an address.
    bool SelectAddress(const std::string& address);

    // The commands on the selected nodes.
    void DownloadBranch();
    // "Convert this Branch links" for the one selected page node.
    void ConvertBranch();
    void ToggleSelection();
    // "Add Folder..." (a page) and "Add Link..." (a file); the properties dialog asks for the
    // fields unless fill gives them (tests).
    bool AddNode(bool folder);
    void DeleteSelected();
    void ShowProperties();
    void OpenSelected();
    void ShowFind();
    // "Find Next" from the selected node; false (and a message) when nothing matches.
    bool FindNext(const CVQFindRequest& request);
    // "Find in Contents": the node of the page the browser shows.
    bool FindInContents(const QUrl& shown);
    // Moves a node after another (drag and drop, Cut and Paste).
    bool MoveNode(std::uint32_t node, std::uint32_t target);
    void Cut();
    void Copy();
    void Paste();

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

signals:
    // The tree was filled after a project was opened (the start-up's waiting actions follow).
    void TreeReady();

private:
    void BuildToolBar();
    void BuildContextMenu();
    void OnDrained(const CVQChanges& changes);
    void ExpandDefaults();
    bool TreeMayChange();
    bool RunsUnpaused() const;
    std::uint32_t SingleNode() const;
    CVQFindDlg* FindDialog();

    CVQFrame& m_frame;
    CVQContentsModel* m_model;
    QTreeView* m_tree;
    std::vector<QAction*> m_viewActions;
    QPointer<CVQFindDlg> m_find;
    CVQTreeView m_lastView;
    bool m_rebuilding = false; // the fill is the panel's own ("Update Tree", a project opened)
    CVQDownloadTotals m_lastTotals;
    std::uint32_t m_cut = 0;
};
