// The language choice.
#include "desktop/shell/dialogs/language_dlg.h"

#include "core/resources/string_ids.h"
#include "desktop/shell/dialogs/dialog_buttons.h"
#include "desktop/shell/language/language_list_widget.h"
#include "desktop/shell/ui_text.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

CVQLanguageDlg::CVQLanguageDlg(bool useLngFile, const std::string& lngFile, QWidget* parent)
    : QDialog(parent), m_list(new CVQLanguageListWidget(useLngFile, lngFile, this)) {
    setWindowTitle(vq::UiText(IDS_OPT_CHOOSE_LANGUAGE));
    // A double-click on a language ends the dialog as OK, just as the OK button does.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    QDialogButtonBox* buttons = vq::OkCancelButtons(this);
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(vq::UiText(IDS_LANGUAGE_TEXT), this);
    text->setWordWrap(true);
    layout->addWidget(text);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
}

// This asks the list at the moment of the call. It therefore reports the last selection whether
// the dialog ended with OK or Cancel, and callers check the dialog's result first.
bool CVQLanguageDlg::UseLngFile() const {
    return m_list->UseLngFile();
}

// Like UseLngFile, this reads the list's current selection, not the value the dialog was opened
// with.
std::string CVQLanguageDlg::LngFile() const {
    return m_list->LngFile();
}
