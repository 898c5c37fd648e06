/*
 * Builds the "New Version" question dialog from a CVQVersionInfo: an intro line, the version
 * number, a read-only box of feature text and the download question, with every text taken from
 * the string table. The Yes and No buttons are wired to accept and reject, so the caller runs
 * exec() and reads the answer from its result. The number and feature widgets carry object names,
 * so code can find them by name.
 */
#include "desktop/shell/version/new_version_dlg.h"

#include "core/resources/string_ids.h"
#include "desktop/shell/ui_text.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CVQNewVersionDlg::CVQNewVersionDlg(const CVQVersionInfo& info, QWidget* parent) : QDialog(parent) {
    setWindowTitle(vq::UiText(IDS_VER_NEW_TITLE));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(vq::UiText(IDS_VER_AVAILABLE), this));
    auto* form = new QFormLayout;
    auto* number = new QLabel(QString::fromStdString(info.version), this);
    number->setObjectName(QStringLiteral("VQ_VERSION_NUMBER"));
    // The number can be selected with the mouse, so it can be copied.
    number->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(vq::UiText(IDS_VER_NUMBER), number);
    layout->addLayout(form);
    auto* caption = new QLabel(vq::UiText(IDS_VER_FEATURES), this);
    layout->addWidget(caption);
    auto* features = new QPlainTextEdit(QString::fromStdString(info.features), this);
    // The caption's buddy is the feature box, so the caption's mnemonic moves focus to it.
    caption->setBuddy(features);
    features->setObjectName(QStringLiteral("VQ_VERSION_FEATURES"));
    features->setReadOnly(true);
    // Stretch factor 1 gives the feature box all extra height when the dialog grows.
    layout->addWidget(features, 1);
    layout->addWidget(new QLabel(vq::UiText(IDS_VER_ASK), this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Yes | QDialogButtonBox::No, this);
    buttons->button(QDialogButtonBox::Yes)->setText(vq::UiText(IDS_BUTTON_YES));
    buttons->button(QDialogButtonBox::No)->setText(vq::UiText(IDS_BUTTON_NO));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Starts at 440 × 320.
    resize(440, 320);
}
