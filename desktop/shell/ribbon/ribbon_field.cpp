// A ribbon field.
#include "desktop/shell/ribbon/ribbon_field.h"

#include "core/engine/download_engine.h"
#include "core/project/doc.h"
#include "desktop/shell/accessible_names.h"
#include "desktop/shell/project_host.h"
#include "desktop/shell/ui_text.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

CVQRibbonField::CVQRibbonField(CVQProjectHost& host, VQRibbonField field, int captionId,
                               std::optional<VQRibbonSwitch> onOff, QWidget* parent)
    : QWidget(parent), m_host(host), m_field(field), m_onOff(onOff), m_edit(new QLineEdit(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The texts pad their colons with blanks to line up in a fixed-width font; here the layout
    // lines the fields up.
    const QString caption =
        vq::UiText(captionId)
            .replace(QRegularExpression(QStringLiteral("\\s+:")), QStringLiteral(":"))
            .trimmed();
    // The edit's name is its caption, whether a label or the switch shows it.
    vq::NameControl(m_edit, caption);
    if (onOff) {
        m_switch = new QCheckBox(caption, this);
        layout->addWidget(m_switch);
        connect(m_switch, &QCheckBox::clicked, this, [this](bool on) {
            if (CVQDoc* doc = m_host.Doc())
                vq::SetRibbonSwitch(*doc, *m_onOff, on);
            Refresh();
        });
    } else {
        auto* label = new QLabel(caption, this);
        label->setBuddy(m_edit);
        layout->addWidget(label);
    }
    // Digits only: the project's own rule decides which numbers it takes.
    m_edit->setValidator(new QIntValidator(0, 99999, m_edit));
    m_edit->setFixedWidth(m_edit->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
    layout->addWidget(m_edit);
    connect(m_edit, &QLineEdit::editingFinished, this, &CVQRibbonField::Commit);
    Refresh();
}

void CVQRibbonField::Refresh() {
    CVQDoc* doc = m_host.Doc();
    setEnabled(doc != nullptr);
    if (!doc) {
        m_edit->clear();
        return;
    }
    const auto settings = doc->Settings();
    m_edit->setText(QString::number(vq::RibbonValue(*settings, m_field)));
    if (m_switch) {
        const bool on = vq::RibbonSwitch(*settings, *m_onOff);
        m_switch->setChecked(on);
        m_edit->setEnabled(on);
    }
}

void CVQRibbonField::Commit() {
    CVQDoc* doc = m_host.Doc();
    bool ok = false;
    const int value = m_edit->text().toInt(&ok);
    if (doc && ok && vq::SetRibbonValue(*doc, m_field, value) &&
        m_field == VQRibbonField::kThreads && m_host.DownloadRuns())
        m_host.Engine()->SetThreadLimit(value);
    Refresh();
}
