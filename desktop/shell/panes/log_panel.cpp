// The Log File pane.
#include "desktop/shell/panes/log_panel.h"

#include "desktop/shell/panes/log_edit.h"

#include <QVBoxLayout>

CVQLogPanel::CVQLogPanel(QWidget* parent) : QWidget(parent), m_edit(new CVQLogEdit(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit);
}
