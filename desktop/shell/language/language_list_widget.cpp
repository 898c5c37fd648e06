// The language list's rows.
#include "desktop/shell/language/language_list_widget.h"

#include "core/address/text_util.h"
#include "core/resources/string_ids.h"
#include "desktop/model/language_list.h"
#include "desktop/shell/accessible_names.h"
#include "desktop/shell/ui_text.h"

CVQLanguageListWidget::CVQLanguageListWidget(bool useLngFile, const std::string& lngFile,
                                             QWidget* parent)
    : QListWidget(parent), m_useLngFile(useLngFile), m_lngFile(lngFile) {
    // Each row keeps its file name as item data. The row with an empty file is selected first; a
    // later row whose file matches lngFile, ignoring case, takes its place, so the language in use
    // wins when it is listed.
    for (const CVQLanguageChoice& choice : vq::LanguageList()) {
        auto* item = new QListWidgetItem(QString::fromStdString(choice.name), this);
        item->setData(Qt::UserRole, QString::fromStdString(choice.file));
        if (choice.file.empty() || (useLngFile && vq::EqualsIgnoreCase(choice.file, lngFile)))
            setCurrentItem(item);
    }
    // The row selected at start, which Unchanged() compares against.
    m_firstRow = currentRow();
    vq::NameControl(this, vq::UiText(IDS_OPT_CHOOSE_LANGUAGE));
}

bool CVQLanguageListWidget::UseLngFile() const {
    // Once another row is chosen, the English row (empty file) gives false.
    return Unchanged() ? m_useLngFile : !LngFile().empty();
}

std::string CVQLanguageListWidget::LngFile() const {
    if (Unchanged())
        return m_lngFile;
    const QListWidgetItem* item = currentItem();
    return item ? item->data(Qt::UserRole).toString().toStdString() : std::string();
}
