// The Projects pane's "Properties" dialog.
#include "desktop/shell/dialogs/project_properties_dlg.h"

#include "core/resources/string_ids.h"
#include "desktop/shell/accessible_names.h"
#include "desktop/shell/dialogs/dialog_buttons.h"
#include "desktop/shell/ui_text.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The line edits and the checkbox are children of the dialog, so they live as long as it does, and
// Title, File and Changed can still read them after exec returns.
CVQProjectPropertiesDlg::CVQProjectPropertiesDlg(const QString& title, const QString& file,
                                                 bool isProject, QWidget* parent)
    : QDialog(parent), m_title(new QLineEdit(title, this)), m_file(new QLineEdit(file, this)),
      m_change(new QCheckBox(vq::UiText(IDS_PROPERTIES_CHANGE), this)) {
    setWindowTitle(vq::UiText(IDS_PROPERTIES_TITLE));
    auto* form = new QFormLayout;
    form->addRow(vq::UiText(IDS_PROPERTIES_NAME), m_title);
    if (isProject) {
        auto* row = new QHBoxLayout;
        auto* browse = new QPushButton(vq::UiText(IDS_PROPERTIES_BROWSE), this);
        connect(browse, &QPushButton::clicked, this, &CVQProjectPropertiesDlg::Browse);
        row->addWidget(m_file, 1);
        row->addWidget(browse);
        form->addRow(vq::UiText(IDS_PROPERTIES_FILE), row);
        vq::NameControl(m_file,
                        vq::UiText(IDS_PROPERTIES_FILE)); // the row, not the field, has the label
    } else {
        // For an entry that is not a project, the file field is hidden but kept, so File still
        // returns the file that was passed in.
        m_file->hide();
    }
    m_file->setMinimumWidth(320);
    QDialogButtonBox* buttons = vq::OkCancelButtons(this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_change);
    layout->addWidget(buttons);
}

// result() is Accepted only after OK, so a ticked box with Cancel gives false, and so does a
// dialog closed without a choice.
bool CVQProjectPropertiesDlg::Changed() const {
    return result() == QDialog::Accepted && m_change->isChecked();
}

QString CVQProjectPropertiesDlg::Title() const {
    return m_title->text();
}

QString CVQProjectPropertiesDlg::File() const {
    return m_file->text();
}

// The picker starts at the field's current text. Cancel returns an empty path, which leaves the
// field as it was.
void CVQProjectPropertiesDlg::Browse() {
    const QString path = QFileDialog::getOpenFileName(
        this, vq::UiText(IDS_PROPERTIES_FILE), m_file->text(), vq::UiText(IDS_FILTER_PROJECT));
    if (!path.isEmpty())
        m_file->setText(path);
}
