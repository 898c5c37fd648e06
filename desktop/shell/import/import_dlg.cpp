/*
 * Shows a source's bookmarks as a tree of folders and links above an editable address field, with
 * OK, Cancel and Help, and gives back the address chosen. One constructor shows a tree already
 * read; the other hands a reader to a pool thread, shows a reading text with OK disabled, and
 * calls Show when the result arrives, which fills the tree, enables OK and emits TreeRead. Picking
 * a link copies its address into the field, and activating one accepts the dialog. ImportAddress
 * opens a file dialog for a local file; for any other source it builds the dialog and waits up to
 * a second for the read, then shows a message or opens the dialog. MakeImportButton hangs the
 * three sources on a menu of the ">>" button.
 */
#include "desktop/shell/import/import_dlg.h"

#include "core/resources/string_ids.h"
#include "desktop/shell/accessible_names.h"
#include "desktop/shell/help_launcher.h"
#include "desktop/shell/message_box.h"
#include "desktop/shell/off_thread.h"
#include "desktop/shell/ui_text.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The item data under which each link keeps its address; folders get none, so an empty value marks
// an item that cannot be taken.
constexpr int kAddressRole = Qt::UserRole;
// How long the dialog waits for a source before it opens saying that it reads.
constexpr int kQuietReadMs = 1000;

} // namespace

// The tree goes into a result with an empty error text, so Reading() is false as soon as the
// constructor ends and WaitForTree returns at once.
CVQImportDlg::CVQImportDlg(VQBkmSource source, const CVQBkmItem& tree, QWidget* parent)
    : QDialog(parent), m_tree(new QTreeWidget(this)), m_state(new QLabel(this)),
      m_address(new QLineEdit(this)) {
    Build(source);
    CVQBkmResult result;
    result.root = tree;
    Show(std::move(result));
}

// m_ok is made by Build, so it can only be disabled after Build; Show enables it again. The reader
// is moved into the pool's lambda, and m_result stays empty until Show runs on the window's
// thread.
CVQImportDlg::CVQImportDlg(VQBkmSource source, Reader read, QWidget* parent)
    : QDialog(parent), m_tree(new QTreeWidget(this)), m_state(new QLabel(this)),
      m_address(new QLineEdit(this)) {
    Build(source);
    m_state->setText(vq::UiText(IDS_BKM_READING));
    m_state->show();
    m_tree->hide();
    m_ok->setEnabled(false);
    // A dialog closed meanwhile drops the result.
    vq::RunOffThread(
        this, [read = std::move(read)] { return read(); },
        [this](CVQBkmResult result) { Show(std::move(result)); });
}

// Only one of m_tree and m_state is visible at a time; both take the same stretch, so either fills
// the space above the address field.
void CVQImportDlg::Build(VQBkmSource source) {
    const bool browsers = source == VQBkmSource::kBrowsers;
    setWindowTitle(vq::UiText(browsers ? IDS_BKM_TITLE_BROWSERS : IDS_BKM_TITLE_LINKS));
    m_tree->setObjectName(QStringLiteral("VQ_IMPORT_TREE"));
    m_tree->setHeaderHidden(true);
    vq::NameControl(m_tree, windowTitle());
    m_tree->setUniformRowHeights(true);
    m_state->setObjectName(QStringLiteral("VQ_IMPORT_STATE"));
    m_state->setAlignment(Qt::AlignCenter);
    m_state->setWordWrap(true);
    m_state->hide();
    m_address->setObjectName(QStringLiteral("VQ_IMPORT_URL"));
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { Select(item); });
    // Only an item with an address accepts; activating a folder leaves the dialog open.
    connect(m_tree, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        if (!item->data(0, kAddressRole).toString().isEmpty())
            accept();
    });

    auto* label = new QLabel(vq::UiText(IDS_BKM_ADDRESS), this);
    label->setBuddy(m_address);
    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    // The constructors use m_ok right after Build, so it must be set here.
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setText(vq::UiText(IDS_BUTTON_OK));
    buttons->button(QDialogButtonBox::Cancel)->setText(vq::UiText(IDS_BUTTON_CANCEL));
    buttons->button(QDialogButtonBox::Help)->setText(vq::UiText(IDS_BUTTON_HELP));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [browsers] {
        vq::ShowHelp(browsers ? VQHelpWindow::kImportBookmarks : VQHelpWindow::kImportFavorites);
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addWidget(m_state, 1);
    layout->addWidget(label);
    layout->addWidget(m_address);
    layout->addWidget(buttons);
    resize(480, 420);
}

QString CVQImportDlg::Address() const {
    return m_address->text().trimmed();
}

// A nested loop that ends on whichever comes first, the timer or TreeRead. With a 1000 ms limit, a
// read that takes 300 ms quits the loop at TreeRead and gives true; a read that takes 3 s is cut
// off at 1000 ms and gives false, while the read goes on.
bool CVQImportDlg::WaitForTree(int ms) {
    if (!Reading())
        return true;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    connect(this, &CVQImportDlg::TreeRead, &loop, &QEventLoop::quit);
    loop.exec();
    return !Reading();
}

// The tree as read; a source with nothing to offer says why in place of the tree.
void CVQImportDlg::Show(CVQBkmResult result) {
    // m_result is set before TreeRead is emitted, so the Reading() check after WaitForTree's loop
    // sees the result.
    m_result = std::move(result);
    AddItems(m_tree->invisibleRootItem(), m_result->root);
    // The sources open, their own folders closed, as a browser shows its bookmarks.
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        m_tree->topLevelItem(i)->setExpanded(true);
    // Only a failed result with no folders replaces the tree by its error text; a result that has
    // an error but still some folders shows the tree.
    const bool empty = !m_result->Ok() && m_result->root.children.empty();
    m_state->setText(QString::fromStdString(m_result->error));
    m_state->setVisible(empty);
    m_tree->setVisible(!empty);
    // OK is enabled even when nothing was read, because an address can still be typed into the
    // field.
    m_ok->setEnabled(true);
    emit TreeRead();
}

// Recurses once per folder level of the tree; links get their address both as item data and as the
// tooltip, while folders keep neither.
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
    // An item with children is a folder; an empty folder has no address either, so the check below
    // also leaves the field as it is.
    if (!item || item->childCount() > 0)
        return;
    const QString address = item->data(0, kAddressRole).toString();
    if (!address.isEmpty())
        m_address->setText(address);
}

namespace vq {

// $HOME when it is set and not empty, else Qt's home path.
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
    // Converted here on the window's thread, and the reader lambda captures it as a plain
    // std::string copy.
    const std::string home = ImportHome().toStdString();
    CVQImportDlg dialog(
        source,
        [source, home] {
            return source == VQBkmSource::kBrowsers ? CVQBkmark::ReadBrowsers(home)
                                                    : CVQBkmark::ReadLinkFiles(home);
        },
        parent);
    // A quick source opens the dialog filled, or says at once that it has nothing; the window
    // goes on drawing while it waits.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // false means the source is still being read after kQuietReadMs; the dialog then opens showing
    // its reading text.
    const bool read = dialog.WaitForTree(kQuietReadMs);
    QApplication::restoreOverrideCursor();
    // A read that finished within the wait with nothing to show is reported in a message and the
    // dialog is never opened; one that ends empty later shows its error inside the open dialog.
    if (read && !dialog.Result().Ok() && dialog.Result().root.children.empty()) {
        MessageBox(parent, QString::fromStdString(dialog.Result().error), QMessageBox::Information);
        return std::nullopt;
    }
    // A trimmed empty address counts as no choice, just like Cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.Address().isEmpty())
        return std::nullopt;
    return dialog.Address();
}

QPushButton* MakeImportButton(QWidget* parent, std::function<void(const QString&)> take) {
    auto* button = new QPushButton(QStringLiteral(">>"), parent);
    button->setObjectName(QStringLiteral("VQ_IMPORT"));
    button->setToolTip(UiText(IDS_BKM_BUTTON_TIP));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The button is kept to the width of ">>" plus 24 pixels.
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
