// The tip of the day.
#include "desktop/shell/dialogs/tip_dlg.h"

#include "core/resources/string_ids.h"
#include "desktop/shell/ui_text.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>

// The random start lies in 0..kTips-2, so the last tip is reached only by stepping.
CVQTipDlg::CVQTipDlg(bool showAtStartup, QWidget* parent)
    : QDialog(parent), m_text(new QLabel(this)),
      m_showAtStartup(new QCheckBox(vq::UiText(IDS_TIP_SHOW), this)),
      m_current(static_cast<int>(QRandomGenerator::global()->bounded(kTips - 1))) {
    setWindowTitle(vq::UiText(IDS_TIP_TITLE));
    auto* heading = new QLabel(vq::UiText(IDS_TIP_HEADING), this);
    QFont font(QStringLiteral("Times New Roman"));
    font.setBold(true);
    // The heading is 7/4 of the dialog's font size, so 8 pt gives 14 pt.
    font.setPointSizeF(this->font().pointSizeF() * 7 / 4);
    heading->setFont(font);
    m_text->setWordWrap(true);
    m_text->setMinimumSize(380, 80);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_showAtStartup->setChecked(showAtStartup);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* previous =
        buttons->addButton(vq::UiText(IDS_TIP_PREVIOUS), QDialogButtonBox::ActionRole);
    QPushButton* next = buttons->addButton(vq::UiText(IDS_TIP_NEXT), QDialogButtonBox::ActionRole);
    QPushButton* close =
        buttons->addButton(vq::UiText(IDS_BUTTON_CLOSE), QDialogButtonBox::AcceptRole);
    close->setDefault(true);
    connect(previous, &QPushButton::clicked, this, [this] { Step(-1); });
    connect(next, &QPushButton::clicked, this, [this] { Step(1); });
    // Only Close goes through accepted. Previous and Next have ActionRole and keep the dialog
    // open.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_showAtStartup);
    layout->addWidget(buttons);
    ShowTip();
}

bool CVQTipDlg::ShowAtStartup() const {
    return m_showAtStartup->isChecked();
}

void CVQTipDlg::Step(int delta) {
    // Adding kTips before the second modulo keeps a negative sum in range: 0 with -1 gives (-1 +
    // 40) % 40 = 39, and 39 with +1 gives 0.
    m_current = ((m_current + delta) % kTips + kTips) % kTips;
    ShowTip();
}

void CVQTipDlg::ShowTip() {
    // The tips' string ids run on from IDS_TIP_01, one per index.
    m_text->setText(vq::UiText(IDS_TIP_01 + m_current));
}
