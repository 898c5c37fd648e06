/*
 * Shows the projects model as a single-selection list that cannot be edited. Taps, printable keys
 * and the action keys all emit OpenRequested, and the handler reads SelectedEntry to learn which
 * project to open. When the model has no rows, the view paints a hint text instead of staying
 * blank.
 */
#include "viewer/projects_window.h"

#include "viewer/projects_model.h"
#include "viewer/viewer_text.h"

#include <QKeyEvent>
#include <QPainter>

namespace {

// Keys that open the selected row besides the characters: the action (select) key.
bool IsActionKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select;
}

} // namespace

CVQProjectsWindow::CVQProjectsWindow(QWidget* parent)
    : QListView(parent), m_model(new CVQProjectsModel(this)) {
    // The object name comes from the view's text resource.
    setObjectName(QString::fromLatin1(VQViewerText(IDS_VIEW_PROJECTS)));
    setModel(m_model);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(24, 24));
    setUniformItemSizes(true);
    setSpacing(2);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrap(false);
    setStyleSheet(QStringLiteral("QListView::item { padding: 6px 4px; }"));
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
        // The tapped row becomes current, and so selected, before the signal. SelectedEntry
        // therefore already returns it when OpenRequested is handled.
        setCurrentIndex(index);
        emit OpenRequested();
    });
}

const CVQProjectEntry* CVQProjectsWindow::SelectedEntry() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    // In single selection at most one index is selected, so the front one is the row.
    return selected.isEmpty() ? nullptr : m_model->Entry(selected.front());
}

void CVQProjectsWindow::keyPressEvent(QKeyEvent* event) {
    // Any printable character opens the selection instead of reaching QListView. The base keyboard
    // search by typing therefore never runs, while arrow and other keys still go to it.
    const bool character = !event->text().isEmpty() && event->text().at(0).isPrint();
    if (character || IsActionKey(event->key())) {
        emit OpenRequested();
        return;
    }
    QListView::keyPressEvent(event);
}

void CVQProjectsWindow::paintEvent(QPaintEvent* event) {
    // The base paints first. The hint is drawn over the empty viewport only when there are no
    // rows.
    QListView::paintEvent(event);
    if (m_model->rowCount(QModelIndex()) > 0)
        return;
    // An empty device says what to do rather than showing a blank screen.
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    // The hint keeps a 24-pixel margin on every side and wraps within it.
    const QRect area = viewport()->rect().adjusted(24, 24, -24, -24);
    painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     QString::fromUtf8(VQViewerText(IDS_VIEWER_NO_PROJECTS)));
}
