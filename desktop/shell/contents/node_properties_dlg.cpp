// The node properties dialog.
#include "desktop/shell/contents/node_properties_dlg.h"

#include "core/project/doc.h"
#include "core/project/text_format.h"
#include "core/project/tree_queries.h"
#include "core/resources/string_ids.h"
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

namespace {

// Builds the string from the view's pointer and length, so the text need not be null-terminated.
QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString SizeText(std::uint64_t bytes) {
    return QString::fromStdString(vq::SizeText(bytes));
}

// Read-only values are labels the mouse can select, so the user can copy them.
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
    // The first id decides the view: more than one id shows one size, a root node shows the site's
    // figures, and anything else, including an empty id list or an id the tree no longer has,
    // shows the single-node fields, left blank when no node is found.
    const std::optional<CVQNodeSnapshot> first =
        m_ids.empty() ? std::nullopt : CVQTreeQueries(doc).Node(m_ids.front());
    const bool root = first && first->kind == kNodeRoot;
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
    const CVQTreeQueries tree(m_doc);
    const std::optional<CVQNodeSnapshot> root = tree.Node(tree.RootId());
    const QString title = root ? Text(root->title) : QString();
    const CVQTreeFigures figures = tree.Figures();
    // Figures start from the stored tree; while a download runs, the engine's counts replace five
    // of them, but the incomplete count always comes from the tree.
    std::uint64_t found = figures.found, downloaded = figures.downloaded, errors = figures.errors,
                  filtered = figures.filtered, bytes = figures.bytes,
                  incomplete = figures.incomplete;
    if (running) {
        found = running->found;
        downloaded = running->downloaded;
        errors = running->errors;
        filtered = running->filtered;
        bytes = running->bytesStored;
    }
    const auto settings = m_doc.Settings();
    // The address row shows the first start address, or stays empty when there is none.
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
    const std::optional<CVQNodeSnapshot> node =
        m_ids.empty() ? std::nullopt : CVQTreeQueries(m_doc).Node(m_ids.front());
    if (node) {
        page = node->kind == kNodePage;
        title = Text(node->title);
        address = Text(node->address);
        path = Text(node->localPath);
        status = QString::fromStdString(vq::StatusText(node->status, node->reason));
        size = SizeText(node->size);
        // An incomplete file shows what is stored so far.
        if (node->status == kStatusError && node->reason == kReasonIncomplete)
            size = vq::UiFormat(IDS_PROP_INCOMPLETE_SIZE, size);
        level = node->level == kNoPosition ? QString() : QString::number(node->level);
    }
    setWindowTitle(vq::UiText(page ? IDS_PROP_FOLDER : IDS_PROP_LINK));
    m_title = new QLineEdit(title, this);
    m_address = new QLineEdit(address, this);
    m_fileName = new QLineEdit(path, this);
    // The fields open read-only with the cursor at the start, so long text shows its beginning;
    // ticking Change properties makes all three editable, and SetChanging does the same from code.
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
    // One size for all the chosen nodes, as the tree queries report it.
    const std::uint64_t bytes = CVQTreeQueries(m_doc).SizeOf(m_ids);
    form->addRow(vq::UiText(IDS_PROP_FILE_SIZE), Value(SizeText(bytes), this));
}

// m_change exists only after ShowNode ran, so in the root and several-node views this does
// nothing.
void CVQNodePropertiesDlg::SetChanging(bool changing) {
    if (m_change)
        m_change->setChecked(changing);
}

bool CVQNodePropertiesDlg::Store() {
    // The edit fields and m_change exist only in the single-node view, so the root view, several
    // ids and an empty id list all store nothing.
    if (!m_change || m_ids.size() != 1)
        return false;
    const std::string title = m_title->text().toStdString();
    const std::string address = m_address->text().trimmed().toStdString();
    const std::string path = m_fileName->text().trimmed().toStdString();
    CVQTreeQueries tree(m_doc);
    const std::uint32_t id = m_ids.front();
    // The node is looked up again at store time; if it has left the tree meanwhile, nothing is
    // stored.
    const std::optional<CVQNodeSnapshot> node = tree.Node(id);
    if (!node)
        return false;
    const bool newTitle = node->title != title;
    const bool newAddress =
        QString::fromStdString(address).compare(Text(node->address), Qt::CaseInsensitive) != 0;
    const bool newPath =
        QString::fromStdString(path).compare(Text(node->localPath), Qt::CaseInsensitive) != 0;
    if (newTitle)
        tree.SetTitle(id, title);
    if (newAddress)
        tree.SetAddress(id, address);
    if (newPath)
        tree.SetLocalPath(id, path);
    const bool changed = newTitle || newAddress || newPath;
    // The document is marked modified only when at least one field was stored, and the result
    // tells the caller whether anything changed.
    if (changed)
        m_doc.SetModified();
    return changed;
}
