// The node properties dialog.
#include "desktop/shell/contents/node_properties_dlg.h"

#include "desktop/project/doc.h"
#include "desktop/project/text_format.h"
#include "desktop/resources/string_ids.h"
#include "desktop/shell/accessible_names.h"
#include "desktop/shell/ui_text.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <mutex>

namespace {

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString SizeText(std::uint64_t bytes) {
    return QString::fromStdString(vq::SizeText(bytes));
}

QLabel* Value(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

CVQNodePropertiesDlg::CVQNodePropertiesDlg(CVQDoc& doc, std::vector<std::uint32_t> ids,
                                           std::optional<CVQDownloadTotals> running,
                                           QWidget* parent)
    : QDialog(parent), m_doc(doc), m_ids(std::move(ids)) {
    auto* tabs = new QTabWidget(this);
    auto* page = new QWidget(tabs);
    auto* form = new QFormLayout(page);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    tabs->addTab(page, vq::UiText(IDS_PROP_GENERAL));
    vq::NameControl(tabs, vq::UiText(IDS_PROP_GENERAL));
    bool root = false;
    {
        std::lock_guard lock(doc.TreeLock());
        const CVQDocNode* first = m_ids.empty() ? nullptr : doc.Tree().NodeById(m_ids.front());
        root = first && first->kind == kNodeRoot;
    }
    if (m_ids.size() > 1)
        ShowSeveral(form);
    else if (root)
        ShowRoot(running, form);
    else
        ShowNode(form);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(vq::UiText(IDS_PROP_CLOSE), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
    setMinimumWidth(440);
}

void CVQNodePropertiesDlg::ShowRoot(const std::optional<CVQDownloadTotals>& running,
                                    QFormLayout* form) {
    setWindowTitle(vq::UiText(IDS_PROP_WEBSITE));
    std::uint64_t found = 0, downloaded = 0, errors = 0, filtered = 0, bytes = 0, incomplete = 0;
    QString title;
    {
        std::lock_guard lock(m_doc.TreeLock());
        CVQDocNode* root = m_doc.Tree().Root();
        title = Text(root->Title());
        for (const CVQDocNode* n = root->firstChild; n; n = CVQDocTree::NextPreOrder(n, root)) {
            ++found;
            const int status = n->status;
            const bool cut = status == kStatusError && n->reason == kReasonIncomplete;
            downloaded += status == kStatusDownloaded;
            errors += status == kStatusError && !cut;
            incomplete += cut;
            filtered += status == kStatusFiltered;
            bytes += status == kStatusDownloaded ? n->size.load() : 0;
        }
    }
    if (running) {
        found = running->found;
        downloaded = running->downloaded;
        errors = running->errors;
        filtered = running->filtered;
        bytes = running->bytesStored;
    }
    const auto settings = m_doc.Settings();
    const QString address =
        settings->startUrl.empty() ? QString() : QString::fromStdString(settings->startUrl.front());
    form->addRow(vq::UiText(IDS_PROP_TITLE), Value(title, this));
    form->addRow(vq::UiText(IDS_PROP_ADDRESS), Value(address, this));
    form->addRow(vq::UiText(IDS_PROP_FOUND), Value(QString::number(found), this));
    form->addRow(vq::UiText(IDS_PROP_DOWNLOADED), Value(QString::number(downloaded), this));
    form->addRow(vq::UiText(IDS_PROP_ERRORS), Value(QString::number(errors), this));
    form->addRow(vq::UiText(IDS_PROP_FILTERED), Value(QString::number(filtered), this));
    form->addRow(vq::UiText(IDS_PROP_TOTAL_SIZE), Value(SizeText(bytes), this));
    form->addRow(vq::UiText(IDS_PROP_INCOMPLETE), Value(QString::number(incomplete), this));
}

void CVQNodePropertiesDlg::ShowNode(QFormLayout* form) {
    QString title, address, path, status, size, level;
    bool page = false;
    {
        std::lock_guard lock(m_doc.TreeLock());
        const CVQDocNode* node = m_ids.empty() ? nullptr : m_doc.Tree().NodeById(m_ids.front());
        if (node) {
            page = node->kind == kNodePage;
            title = Text(node->Title());
            address = Text(node->Address());
            path = Text(node->LocalPath());
            status = QString::fromStdString(vq::StatusText(*node));
            size = SizeText(node->size);
            // An incomplete file shows what is stored so far.
            if (node->status == kStatusError && node->reason == kReasonIncomplete)
                size = vq::UiFormat(IDS_PROP_INCOMPLETE_SIZE, size);
            level = node->level == kNoPosition ? QString() : QString::number(node->level);
        }
    }
    setWindowTitle(vq::UiText(page ? IDS_PROP_FOLDER : IDS_PROP_LINK));
    m_title = new QLineEdit(title, this);
    m_address = new QLineEdit(address, this);
    m_fileName = new QLineEdit(path, this);
    for (QLineEdit* edit : {m_title, m_address, m_fileName}) {
        edit->setReadOnly(true);
        edit->setCursorPosition(0);
    }
    m_change = new QCheckBox(vq::UiText(IDS_PROP_CHANGE), this);
    connect(m_change, &QCheckBox::toggled, this, [this](bool on) {
        for (QLineEdit* edit : {m_title, m_address, m_fileName})
            edit->setReadOnly(!on);
    });
    form->addRow(vq::UiText(IDS_PROP_TITLE), m_title);
    form->addRow(vq::UiText(IDS_PROP_ADDRESS), m_address);
    form->addRow(vq::UiText(IDS_PROP_FILE_NAME), m_fileName);
    form->addRow(vq::UiText(IDS_PROP_STATUS), Value(status, this));
    form->addRow(vq::UiText(IDS_PROP_FILE_SIZE), Value(size, this));
    form->addRow(vq::UiText(IDS_PROP_LEVEL), Value(level, this));
    form->addRow(QString(), m_change);
}

void CVQNodePropertiesDlg::ShowSeveral(QFormLayout* form) {
    setWindowTitle(vq::UiText(IDS_PROP_FOLDER));
    std::uint64_t bytes = 0;
    {
        std::lock_guard lock(m_doc.TreeLock());
        for (std::uint32_t id : m_ids)
            if (const CVQDocNode* node = m_doc.Tree().NodeById(id))
                bytes += node->size;
    }
    form->addRow(vq::UiText(IDS_PROP_FILE_SIZE), Value(SizeText(bytes), this));
}

void CVQNodePropertiesDlg::SetChanging(bool changing) {
    if (m_change)
        m_change->setChecked(changing);
}

bool CVQNodePropertiesDlg::Store() {
    if (!m_change || m_ids.size() != 1)
        return false;
    const std::string title = m_title->text().toStdString();
    const std::string address = m_address->text().trimmed().toStdString();
    const std::string path = m_fileName->text().trimmed().toStdString();
    CVQDocTree& tree = m_doc.Tree();
    CVQDocNode* node = nullptr;
    bool newTitle = false, newAddress = false, newPath = false;
    {
        std::lock_guard lock(m_doc.TreeLock());
        node = tree.NodeById(m_ids.front());
        if (!node)
            return false;
        newTitle = node->Title() != title;
        newAddress = QString::fromStdString(address).compare(Text(node->Address()),
                                                             Qt::CaseInsensitive) != 0;
        newPath =
            QString::fromStdString(path).compare(Text(node->LocalPath()), Qt::CaseInsensitive) != 0;
    }
    // The setters take the tree lock themselves; the window is the only one that removes
    // nodes while no download runs, so the node stays.
    if (newTitle)
        tree.SetTitle(node, title);
    if (newAddress)
        tree.SetAddress(node, address);
    if (newPath)
        tree.SetLocalPath(node, path);
    const bool changed = newTitle || newAddress || newPath;
    if (changed)
        m_doc.SetModified();
    return changed;
}
