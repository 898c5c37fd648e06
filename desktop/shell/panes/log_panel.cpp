// The Log File pane.
#include "desktop/shell/panes/log_panel.h"

#include "core/resources/string_ids.h"
#include "desktop/shell/accessible_names.h"
#include "desktop/shell/panes/log_edit.h"
#include "desktop/shell/ui_text.h"

#include <QVBoxLayout>

CVQLogPanel::CVQLogPanel(QWidget* parent) : QWidget(parent), m_edit(new CVQLogEdit(this)) {
    auto* layout = new QVBoxLayout(this);
    // With zero margins the text box fills the whole pane.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit);
    // The text box gets the pane's caption as its accessible name.
    vq::NameControl(m_edit, vq::UiText(IDS_PANE_LOG));
}
