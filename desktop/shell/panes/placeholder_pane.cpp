// The stand-in pane.
#include "desktop/shell/panes/placeholder_pane.h"

#include <QLabel>
#include <QVBoxLayout>

CVQPlaceholderPane::CVQPlaceholderPane(const QString& text, QWidget* parent)
    : QWidget(parent), m_label(new QLabel(text, this)) {
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    // The stretch takes the spare height, so the label stays at the top.
    layout->addStretch();
}

// Only the label's text changes; the layout stays as it is.
void CVQPlaceholderPane::SetText(const QString& text) {
    m_label->setText(text);
}

QString CVQPlaceholderPane::Text() const {
    return m_label->text();
}
