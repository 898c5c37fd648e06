// "Import": the bookmarks of one source as a tree, the chosen link's address below it (editable),
// OK, Cancel and Help. The ">>" button beside an address field opens it through ImportAddress.
// A source is read on a thread of the pool, never on the window's thread (a large places
// database takes a while): the dialog says it is reading, fills the tree when the result comes
// back, and may be closed meanwhile (the result is then dropped).
#pragma once

#include "desktop/shell/import/bookmarks.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CVQImportDlg : public QDialog {
    Q_OBJECT

public:
    // Reads a source's tree; called on a thread of the pool, so it must not touch a widget.
    using Reader = std::function<CVQBkmResult()>;

    // tree is shown as read; source picks the caption and the help topic.
    CVQImportDlg(VQBkmSource source, const CVQBkmItem& tree, QWidget* parent);
    // The tree comes from read, started at once on a thread of the pool.
    CVQImportDlg(VQBkmSource source, Reader read, QWidget* parent);

    QString Address() const;
    bool Reading() const { return !m_result; }
    // What the reader gave; only once Reading() is false.
    const CVQBkmResult& Result() const { return *m_result; }
    // Processes events until the tree has been read or ms have passed; false on a time-out.
    bool WaitForTree(int ms);

signals:
    // The reader's result arrived and the tree shows it.
    void TreeRead();

private:
    void Build(VQBkmSource source);
    void Show(CVQBkmResult result);
    void AddItems(QTreeWidgetItem* parent, const CVQBkmItem& folder);
    void Select(QTreeWidgetItem* item);

    QTreeWidget* m_tree;
    QLabel* m_state;
    QLineEdit* m_address;
    QPushButton* m_ok = nullptr;
    std::optional<CVQBkmResult> m_result;
};

namespace vq {

// The home folder whose browsers and link files are read: $HOME.
QString ImportHome();

// An address from a source: a local web file's address (file:) chosen in a file dialog, or the
// Import dialog on the source's tree. None when cancelled or when the source has nothing to
// offer (said in a message). A source read within a moment opens the dialog filled; a slower
// one opens it saying that it reads.
std::optional<QString> ImportAddress(QWidget* parent, VQBkmSource source);

// The ">>" button with its menu of sources; take receives the address chosen.
QPushButton* MakeImportButton(QWidget* parent, std::function<void(const QString&)> take);

} // namespace vq
