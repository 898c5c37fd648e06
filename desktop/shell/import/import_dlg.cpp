#include "desktop/shell/import/import_dlg.h"

#include "desktop/resources/string_ids.h"
#include "desktop/shell/help_launcher.h"
#include "desktop/shell/message_box.h"
#include "desktop/shell/ui_text.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kAddressRole = Qt::UserRole;

} // namespace

CVQImportDlg::CVQImportDlg(VQBkmSource source, const CVQBkmItem& tree, QWidget* parent)
    : QDialog(parent), m_tree(new QTreeWidget(this)), m_address(new QLineEdit(this)) {
    const bool browsers = source == VQBkmSource::kBrowsers;
    setWindowTitle(vq::UiText(browsers ? IDS_BKM_TITLE_BROWSERS : IDS_BKM_TITLE_LINKS));
    m_tree->setObjectName(QStringLiteral("VQ_IMPORT_TREE"));
    m_tree->setHeaderHidden(true);
    m_tree->setUniformRowHeights(true);
    m_address->setObjectName(QStringLiteral("VQ_IMPORT_URL"));
    AddItems(m_tree->invisibleRootItem(), tree);
    // The sources open, their own folders closed, as a browser shows its bookmarks.
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        m_tree->topLevelItem(i)->setExpanded(true);
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { Select(item); });
    connect(m_tree, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        if (!item->data(0, kAddressRole).toString().isEmpty())
            accept();
    });

    auto* label = new QLabel(vq::UiText(IDS_BKM_ADDRESS), this);
    label->setBuddy(m_address);
    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttons->button(QDialogButtonBox::Ok)->setText(vq::UiText(IDS_BUTTON_OK));
    buttons->button(QDialogButtonBox::Cancel)->setText(vq::UiText(IDS_BUTTON_CANCEL));
    buttons->button(QDialogButtonBox::Help)->setText(vq::UiText(IDS_BUTTON_HELP));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [browsers] {
        vq::ShowHelp(browsers ? VQHelpWindow::kImportBookmarks : VQHelpWindow::kImportFavorites);
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addWidget(label);
    layout->addWidget(m_address);
    layout->addWidget(buttons);
    resize(480, 420);
}

QString CVQImportDlg::Address() const {
    return m_address->text().trimmed();
}

void CVQImportDlg::AddItems(QTreeWidgetItem* parent, const CVQBkmItem& folder) {
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon linkIcon = QIcon::fromTheme(QStringLiteral("text-html"),
                                            style()->standardIcon(QStyle::SP_FileLinkIcon));
    for (const CVQBkmItem& child : folder.children) {
        auto* item = new QTreeWidgetItem(parent, {QString::fromStdString(child.title)});
        item->setIcon(0, child.folder ? folderIcon : linkIcon);
        if (child.folder) {
            AddItems(item, child);
        } else {
            const QString address = QString::fromStdString(child.address);
            item->setData(0, kAddressRole, address);
            item->setToolTip(0, address);
        }
    }
}

// A link fills the address field; a folder leaves what was typed.
void CVQImportDlg::Select(QTreeWidgetItem* item) {
    if (!item || item->childCount() > 0)
        return;
    const QString address = item->data(0, kAddressRole).toString();
    if (!address.isEmpty())
        m_address->setText(address);
}

namespace vq {

QString ImportHome() {
    const QString home = qEnvironmentVariable("HOME");
    return home.isEmpty() ? QDir::homePath() : home;
}

namespace {

std::optional<QString> LocalFile(QWidget* parent) {
    const QString path = QFileDialog::getOpenFileName(
        parent, UiText(IDS_BKM_MENU_LOCAL).remove(QLatin1Char('&')).remove(QStringLiteral("...")),
        ImportHome(), UiText(IDS_WIZ_WEB_FILES));
    if (path.isEmpty())
        return std::nullopt;
    return QUrl::fromLocalFile(path).toString();
}

} // namespace

std::optional<QString> ImportAddress(QWidget* parent, VQBkmSource source) {
    if (source == VQBkmSource::kLocalFile)
        return LocalFile(parent);
    const std::string home = ImportHome().toStdString();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const CVQBkmResult result = source == VQBkmSource::kBrowsers ? CVQBkmark::ReadBrowsers(home)
                                                                 : CVQBkmark::ReadLinkFiles(home);
    QApplication::restoreOverrideCursor();
    if (!result.Ok() && result.root.children.empty()) {
        MessageBox(parent, QString::fromStdString(result.error), QMessageBox::Information);
        return std::nullopt;
    }
    CVQImportDlg dialog(source, result.root, parent);
    if (dialog.exec() != QDialog::Accepted || dialog.Address().isEmpty())
        return std::nullopt;
    return dialog.Address();
}

QPushButton* MakeImportButton(QWidget* parent, std::function<void(const QString&)> take) {
    auto* button = new QPushButton(QStringLiteral(">>"), parent);
    button->setObjectName(QStringLiteral("VQ_IMPORT"));
    button->setToolTip(UiText(IDS_BKM_BUTTON_TIP));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setMaximumWidth(button->fontMetrics().horizontalAdvance(QStringLiteral(">>")) + 24);
    auto* menu = new QMenu(button);
    const std::pair<int, VQBkmSource> entries[] = {{IDS_BKM_MENU_BROWSERS, VQBkmSource::kBrowsers},
                                                   {IDS_BKM_MENU_LINKS, VQBkmSource::kLinkFiles},
                                                   {IDS_BKM_MENU_LOCAL, VQBkmSource::kLocalFile}};
    for (const auto& entry : entries) {
        const VQBkmSource source = entry.second; // clang 14 cannot capture a binding
        QObject::connect(menu->addAction(UiText(entry.first)), &QAction::triggered, button,
                         [parent, take, source] {
                             if (const std::optional<QString> address =
                                     ImportAddress(parent, source))
                                 take(*address);
                         });
    }
    button->setMenu(menu);
    return button;
}

} // namespace vq
