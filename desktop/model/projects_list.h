// The user's catalogue of projects: a root, folders the user names and project entries that point
// to project files. It never touches a project file: removing an entry or a folder only forgets.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct CVQProjectNode {
    enum VQType : int { kFolder = 0, kProject = 1 };

    int type = kFolder;
    std::string name; // the folder's name or the project's title
    std::string file; // the project file's full path; empty for folders
    int status = 0;   // what the project's icon shows; 0 for folders
    bool expanded = false;
    CVQProjectNode* parent = nullptr; // none for the root
    std::vector<std::unique_ptr<CVQProjectNode>> children;

    bool IsFolder() const { return type == kFolder; }
    bool IsProject() const { return type == kProject; }
    bool IsRoot() const { return parent == nullptr; }
    int Row() const; // the place among its parent's children
    // Which of the nine images shows it: folders 0 closed, 1 open; projects by status, 1 -> 3
    // (running), 2 -> 4, 3 -> 5, 4 -> 6 (paused), 5 -> 7, 6 -> 8, others 2.
    int Image() const;
};

class CVQProjectsList {
public:
    // The deepest nesting of folders kept; a deeper folder of a damaged file is dropped and its
    // entries join the deepest folder kept.
    static constexpr int kMaxDepth = 64;

    // A list with the bare root named rootName.
    explicit CVQProjectsList(std::string rootName);
    ~CVQProjectsList();
    CVQProjectsList(const CVQProjectsList&) = delete;
    CVQProjectsList& operator=(const CVQProjectsList&) = delete;

    CVQProjectNode& Root() { return *m_root; }
    const CVQProjectNode& Root() const { return *m_root; }

    // Appends a node after the parent's last child.
    CVQProjectNode& AddFolder(CVQProjectNode& parent, std::string name);
    CVQProjectNode& AddProject(CVQProjectNode& parent, std::string name, std::string file,
                               int status = 0);
    // Takes a node with everything below it out of the list (never the root).
    std::unique_ptr<CVQProjectNode> Detach(CVQProjectNode& node);
    // Puts a detached node in place at row of parent (at its end when row is past it).
    CVQProjectNode& Insert(CVQProjectNode& parent, std::size_t row,
                           std::unique_ptr<CVQProjectNode> node);
    // Removes every project entry of file; the number removed.
    int RemoveProjects(std::string_view file);

    // Where a new entry or folder goes: the folder of a selected project entry, or the selected
    // folder itself (the root without a selection).
    CVQProjectNode& InsertionParent(CVQProjectNode* selected);

    // Moves node with its subtree: onto a folder or the root it becomes the first child, onto a
    // project entry it goes just before that entry. Nothing happens (false) for a drop on itself,
    // on the root's own move, or inside its own subtree.
    bool Move(CVQProjectNode& node, CVQProjectNode& target);
    static bool CanMove(const CVQProjectNode& node, const CVQProjectNode& target);

    // The first project entry of file, depth first; none when there is none.
    CVQProjectNode* FindProject(std::string_view file);
    // Every project entry, depth first.
    std::vector<CVQProjectNode*> Projects();

    // A project was opened or saved: its first entry takes the title, or an entry is made at the
    // insertion place; either way it becomes the current one.
    CVQProjectNode& ProjectOpened(std::string_view file, std::string_view title,
                                  CVQProjectNode* selected);
    // The entry drawn bold: the project open in the window; none after its entry went.
    CVQProjectNode* Current() const { return m_current; }
    void SetCurrent(CVQProjectNode* node) { m_current = node; }

private:
    void ForgetCurrentIn(const CVQProjectNode& removed);

    std::unique_ptr<CVQProjectNode> m_root;
    CVQProjectNode* m_current = nullptr;
};
