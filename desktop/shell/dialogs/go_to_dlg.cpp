/*
 * Asks for a page address in a line edit, with a button beside it that fills the field through the
 * callback given to MakeImportButton. OK and Cancel end the dialog, and Address reads the field
 * afterwards. The callback replaces whatever was typed, and the read drops surrounding whitespace.
 */
#include "desktop/shell/dialogs/go_to_dlg.h"

#include "core/resources/string_ids.h"
#include "desktop/shell/dialogs/dialog_buttons.h"
#include "desktop/shell/import/import_dlg.h"
#include "desktop/shell/ui_text.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CVQGoToDlg::CVQGoToDlg(QWidget* parent) : QDialog(parent), m_address(new QLineEdit(this)) {
    setWindowTitle(vq::UiText(IDS_GO_TO_TITLE));
    m_address->setObjectName(QStringLiteral("VQ_GO_TO_URL"));
    m_address->setMinimumWidth(360);
    auto* label = new QLabel(vq::UiText(IDS_GO_TO_PROMPT), this);
    // With the field as buddy, the label's mnemonic moves focus to the address.
    label->setBuddy(m_address);
    auto* line = new QHBoxLayout;
    line->addWidget(m_address, 1);
    // The callback overwrites the whole field with the address handed back; it does not append.
    line->addWidget(vq::MakeImportButton(
        this, [this](const QString& address) { m_address->setText(address); }));
    QDialogButtonBox* buttons = vq::OkCancelButtons(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addLayout(line);
    layout->addStretch(1); // a taller dialog keeps the prompt beside its field
    layout->addWidget(buttons);
}

QString CVQGoToDlg::Address() const {
    // Leading and trailing blanks are dropped, so an entry of only spaces comes back empty.
    return m_address->text().trimmed();
}
