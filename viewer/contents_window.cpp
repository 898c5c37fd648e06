/*
 * Shows the project's contents as a single-column, read-only tree with one selectable item, over a
 * CVQContentsModel that it owns. Fill reloads the model and opens the top of the tree; the expand,
 * collapse and root commands change only the view. Double-clicking an item, or pressing Enter,
 * Select or a printable key on it, emits OpenRequested with the item's record.
 */
#include "viewer/contents_window.h"

#include "viewer/contents_model.h"
#include "viewer/viewer_text.h"

#include <QKeyEvent>
#include <QScrollBar>

CVQContentsWindow::CVQContentsWindow(const CVQViewerProject& project, QWidget* parent)
    : QTreeView(parent), m_model(new CVQContentsModel(project, this)) {
    setObjectName(QString::fromLatin1(VQViewerText(IDS_VIEW_CONTENTS)));
    setModel(m_model);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(20, 20));
    setIndentation(18);
    setStyleSheet(QStringLiteral("QTreeView::item { padding: 4px 2px; }"));
    connect(this, &QTreeView::doubleClicked, this,
            [this](const QModelIndex& index) { emit OpenRequested(m_model->RecordOf(index)); });
}

// After the reload, the first top-level item and each of its direct children are expanded, so its
// children and grandchildren are visible; an empty model leaves nothing open or selected.
void CVQContentsWindow::Fill() {
    m_model->Reload();
    setFocus();
    const QModelIndex first = m_model->index(0, 0, QModelIndex());
    if (!first.isValid())
        return;
    expand(first);
    for (int row = 0; row < m_model->rowCount(first); ++row)
        expand(m_model->index(row, 0, first));
    SelectFirstItem();
}

void CVQContentsWindow::SelectFirstItem() {
    const QModelIndex first = m_model->index(0, 0, QModelIndex());
    if (!first.isValid())
        return;
    setCurrentIndex(first);
    scrollTo(first);
    // scrollTo can scroll sideways, so the horizontal bar is put back to its left end.
    horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
}

void CVQContentsWindow::ExpandTree() {
    expandAll();
    if (currentIndex().isValid())
        scrollTo(currentIndex());
}

void CVQContentsWindow::CollapseTree() {
    collapseAll();
    SelectFirstItem();
}

void CVQContentsWindow::ShowRoot() {
    SelectFirstItem();
}

int CVQContentsWindow::SelectedRecord() const {
    return m_model->RecordOf(currentIndex());
}

void CVQContentsWindow::keyPressEvent(QKeyEvent* event) {
    // A printable character opens the item instead of starting the tree's keyboard search; other
    // keys, and any key pressed with no current item, keep the tree's usual handling.
    const bool character = !event->text().isEmpty() && event->text().at(0).isPrint();
    const bool action = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                        event->key() == Qt::Key_Select;
    if ((character || action) && currentIndex().isValid()) {
        emit OpenRequested(SelectedRecord());
        return;
    }
    QTreeView::keyPressEvent(event);
}
