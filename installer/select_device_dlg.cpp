/*
 * Builds the device dialog: a wrapped label, the Pocket PC and Smartphone radio buttons, and OK
 * and Cancel with the installer's texts, wired to accept and reject. The caller runs exec and then
 * reads SmartphoneChosen.
 */
#include "installer/select_device_dlg.h"

#include "installer/installer_text.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CVQSelectDeviceDlg::CVQSelectDeviceDlg(QWidget* parent)
    : QDialog(parent), m_pocketPc(new QRadioButton(VQInstallerText(IDS_SELECT_POCKETPC), this)),
      m_smartphone(new QRadioButton(VQInstallerText(IDS_SELECT_SMARTPHONE), this)) {
    setObjectName(QStringLiteral("SelectDeviceDlg"));
    setWindowTitle(VQInstallerText(IDS_SELECT_TITLE));
    // Pocket PC starts checked; both buttons share this dialog as parent, so Qt's auto-exclusive
    // radio buttons keep exactly one checked.
    m_pocketPc->setChecked(true);

    auto* text = new QLabel(VQInstallerText(IDS_SELECT_TEXT), this);
    text->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(VQInstallerText(IDS_BUTTON_OK));
    buttons->button(QDialogButtonBox::Cancel)->setText(VQInstallerText(IDS_BUTTON_CANCEL));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(10);
    layout->addWidget(text);
    auto* choices = new QVBoxLayout;
    choices->setContentsMargins(12, 0, 0, 0);
    choices->addWidget(m_pocketPc);
    choices->addWidget(m_smartphone);
    layout->addLayout(choices);
    layout->addSpacing(6);
    layout->addWidget(buttons);
    // The size is fixed at the layout's hint, widened to at least 360 pixels; a wider hint is kept
    // as it is.
    setFixedSize(sizeHint().expandedTo(QSize(360, 0)));
}

bool CVQSelectDeviceDlg::SmartphoneChosen() const {
    return m_smartphone->isChecked() && !m_pocketPc->isChecked();
}
