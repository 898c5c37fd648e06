// The language choice.
#include "desktop/shell/dialogs/language_dlg.h"

#include "desktop/resources/data_folder.h"
#include "desktop/resources/string_ids.h"
#include "desktop/shell/ui_text.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

// "english.wlg" is shown as "English".
QString DisplayName(const QString& file) {
    QString name = QFileInfo(file).completeBaseName();
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

} // namespace

CVQLanguageDlg::CVQLanguageDlg(bool useLngFile, const std::string& lngFile, QWidget* parent)
    : QDialog(parent), m_list(new QListWidget(this)) {
    setWindowTitle(vq::UiText(IDS_OPT_CHOOSE_LANGUAGE));
    m_list->addItem(vq::UiText(IDS_OPT_ENGLISH)); // no file: the built-in texts
    m_list->setCurrentRow(0);
    const QDir folder(QString::fromStdString(vq::DataFolder()));
    const QString current = QString::fromStdString(lngFile);
    for (const QString& file : folder.entryList({QStringLiteral("*.wlg")}, QDir::Files)) {
        auto* item = new QListWidgetItem(DisplayName(file), m_list);
        item->setData(Qt::UserRole, file);
        if (useLngFile && file.compare(current, Qt::CaseInsensitive) == 0)
            m_list->setCurrentItem(item);
    }
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(vq::UiText(IDS_BUTTON_OK), QDialogButtonBox::AcceptRole);
    buttons->addButton(vq::UiText(IDS_BUTTON_CANCEL), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(vq::UiText(IDS_LANGUAGE_TEXT), this);
    text->setWordWrap(true);
    layout->addWidget(text);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
}

bool CVQLanguageDlg::UseLngFile() const {
    return !LngFile().empty();
}

std::string CVQLanguageDlg::LngFile() const {
    const QListWidgetItem* item = m_list->currentItem();
    return item ? item->data(Qt::UserRole).toString().toStdString() : std::string();
}
