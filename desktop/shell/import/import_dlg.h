// "Import": the bookmarks of one source as a tree, the chosen link's address below it (editable),
// OK, Cancel and Help. The ">>" button beside an address field opens it through ImportAddress.
#pragma once

#include "desktop/shell/import/bkmark.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CVQImportDlg : public QDialog {
    Q_OBJECT

public:
    // tree is shown as read; source picks the caption and the help topic.
    CVQImportDlg(VQBkmSource source, const CVQBkmItem& tree, QWidget* parent);

    QString Address() const;

private:
    void AddItems(QTreeWidgetItem* parent, const CVQBkmItem& folder);
    void Select(QTreeWidgetItem* item);

    QTreeWidget* m_tree;
    QLineEdit* m_address;
};

namespace vq {

// The home folder whose browsers and link files are read: $HOME.
QString ImportHome();

// An address from a source: a local web file's address (file:) chosen in a file dialog, or the
// Import dialog on the source's tree. None when cancelled or when the source has nothing to
// offer (said in a message).
std::optional<QString> ImportAddress(QWidget* parent, VQBkmSource source);

// The ">>" button with its menu of sources; take receives the address chosen.
QPushButton* MakeImportButton(QWidget* parent, std::function<void(const QString&)> take);

} // namespace vq
