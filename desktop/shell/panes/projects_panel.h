// The Projects pane: a toolbar over the projects tree, with the pane's commands (folders, the two
// kinds of delete, cut, copy and paste of entries, properties) and its context menu. The list is
// read from the program's data folder when the pane is made and written back as it changes.
#pragma once

#include <QTimer>
#include <QWidget>
#include <string>

class CVQFrame;
class CVQProjectTree;
class CVQProjectsModel;
class QAction;
class QToolBar;
struct CVQProjectNode;

class CVQProjectsPanel : public QWidget {
    Q_OBJECT

public:
    // Puts the pane in the window's Projects place and gives it the window's commands that act
    // on the projects tree while it has the focus.
    static CVQProjectsPanel* Install(CVQFrame& frame);

    CVQProjectsPanel(CVQFrame& frame, const std::string& listPath);
    ~CVQProjectsPanel() override;

    CVQProjectTree* Tree() const { return m_tree; }
    CVQProjectsModel& Model() const { return *m_model; }
    QToolBar* ToolBar() const { return m_toolBar; }
    bool SaveList() const;

    // The pane's commands, as its menu, toolbar and keys run them.
    void AddFolder();
    void RemoveFromTree();
    // "Delete Project": asks twice; the project file goes, and its downloaded files when the user
    // says so (only inside its save directory). Without a file, the selected entry's.
    void DeleteProject(std::string file = {});
    void DeleteFolder();
    void Cut();
    void Copy();
    void Paste();
    void LoadSelected();
    void BrowseSelected();
    void ShowProperties();

private:
    void CreateActions();
    void ShowContextMenu(const QPoint& position);
    void DeleteSelected();
    void ProjectChanged();
    void RunChanged();
    void UpdateActions();
    bool OpenSelected();
    std::string SelectedFile() const;
    void PasteProjectCopies(const std::vector<struct CVQClipProject>& projects);
    void PasteAddresses(const QString& text);
    void ListChanged();

    CVQFrame& m_frame;
    std::string m_listPath;
    CVQProjectsModel* m_model;
    CVQProjectTree* m_tree;
    QToolBar* m_toolBar;
    QTimer m_saveTimer;
    QAction* m_addFolder = nullptr;
    QAction* m_removeFromTree = nullptr;
    QAction* m_deleteProject = nullptr;
    QAction* m_deleteFolder = nullptr;
    QAction* m_cut = nullptr;
    QAction* m_paste = nullptr;
    QAction* m_load = nullptr;
};
