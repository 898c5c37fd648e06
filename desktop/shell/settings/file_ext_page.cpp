// The extension lists of the settings dialog, edited on copies that Store hands back.
#include "desktop/shell/settings/file_ext_page.h"

#include "core/project/setting_ranges.h"
#include "core/resources/string_ids.h"
#include "core/resources/string_table.h"
#include "desktop/shell/accessible_names.h"
#include "desktop/shell/message_box.h"
#include "desktop/shell/settings/settings_form.h"
#include "desktop/shell/ui_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The extensions' own limits are file sizes, shown in KB like "Max. File Size".
constexpr const char* kSizeKey = "VQ_MAX_MAXFS";

QString KbText(double bytes) {
    // The bytes are converted by the same rule as "Max. File Size" and formatted in 'g' style with
    // up to 15 significant digits, so whole numbers show without decimals and trailing zeros are
    // dropped.
    return QString::number(vq::ShownSize(kSizeKey, bytes), 'g', 15);
}

} // namespace

CVQFileExtPage::CVQFileExtPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("VQ_FILE_EXT"));
    m_group = new QComboBox(this);
    // Each item's data is the group's bit, while the item's index is also the index into m_lists,
    // so Group() and Current() read two different things from the same selection.
    for (int bit : vq::kFileGroupOrder)
        m_group->addItem(QString::fromStdString(vq::FileGroupName(bit)), bit);
    m_list = new QListWidget(this);
    m_newExt = new QLineEdit(this);
    // The edit accepts no more characters than an entry can hold.
    m_newExt->setMaxLength(static_cast<int>(CVQFileExt::kMaxLength));
    auto* add = new QPushButton(QStringLiteral("<<"), this);
    add->setToolTip(vq::UiText(IDS_PS_EXT_ADD_TIP));
    auto* remove = new QPushButton(QStringLiteral(">>"), this);
    remove->setToolTip(vq::UiText(IDS_PS_EXT_REMOVE_TIP));
    m_limitMin = new QCheckBox(vq::UiText(IDS_PS_EXT_MIN), this);
    m_min = new QLineEdit(this);
    m_limitMax = new QCheckBox(vq::UiText(IDS_PS_EXT_MAX), this);
    m_max = new QLineEdit(this);
    auto* same = new QPushButton(vq::UiText(IDS_PS_SAME), this);
    auto* checkAll = new QPushButton(vq::UiText(IDS_PS_CHECK_ALL), this);
    auto* clearAll = new QPushButton(vq::UiText(IDS_PS_CLEAR_ALL), this);
    auto* reset = new QPushButton(vq::UiText(IDS_PS_RESET), this);
    // The fields are named by the boxes above them, the arrows by what they do.
    vq::NameControl(m_group, vq::UiText(IDS_PS_FILE_TYPES));
    vq::NameControl(m_list, vq::UiText(IDS_PS_FILE_EXTENSIONS));
    vq::NameControl(m_min, m_limitMin->text());
    vq::NameControl(m_max, m_limitMax->text());
    vq::NameControl(add, add->toolTip());
    vq::NameControl(remove, remove->toolTip());

    auto* side = new QGridLayout;
    auto* extension = new QLabel(vq::UiText(IDS_PS_EXT_EXTENSION), this);
    extension->setBuddy(m_newExt);
    side->addWidget(extension, 0, 0, 1, 2);
    side->addWidget(m_newExt, 1, 0, 1, 2);
    side->addWidget(add, 2, 0);
    side->addWidget(remove, 2, 1);
    side->addWidget(m_limitMin, 3, 0, 1, 2);
    side->addWidget(m_min, 4, 0, 1, 2);
    side->addWidget(m_limitMax, 5, 0, 1, 2);
    side->addWidget(m_max, 6, 0, 1, 2);
    side->addWidget(same, 7, 0, 1, 2);
    side->setRowStretch(8, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {checkAll, clearAll, reset})
        buttons->addWidget(button);
    buttons->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(m_group);
    left->addWidget(m_list, 1);
    left->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(left, 1);
    layout->addLayout(side);

    connect(m_group, &QComboBox::currentIndexChanged, this, [this] { ShowGroup(); });
    connect(m_list, &QListWidget::currentRowChanged, this, [this] { ShowLimits(); });
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int row = m_list->row(item);
        // List rows match the entries one for one because ShowGroup builds the list in entry
        // order; the range check covers a row that has no entry.
        if (row >= 0 && row < static_cast<int>(Current().size()))
            Current()[static_cast<std::size_t>(row)].enabled =
                item->checkState() == Qt::Checked ? 1 : 0;
    });
    connect(add, &QPushButton::clicked, this, [this] { AddTyped(); });
    // Return in the extension field adds the typed extension just as "<<" does.
    connect(m_newExt, &QLineEdit::returnPressed, this, [this] { AddTyped(); });
    connect(remove, &QPushButton::clicked, this, [this] { RemoveSelected(); });
    connect(checkAll, &QPushButton::clicked, this, [this] { CheckAll(true); });
    connect(clearAll, &QPushButton::clicked, this, [this] { CheckAll(false); });
    connect(reset, &QPushButton::clicked, this, [this] { ResetGroup(); });
    connect(same, &QPushButton::clicked, this, [this] { ApplyToAll(); });
    // Both a toggled box and a finished edit go through TakeLimits, so every limit field is stored
    // together with the others.
    for (QCheckBox* box : {m_limitMin, m_limitMax})
        connect(box, &QCheckBox::toggled, this, [this] { TakeLimits(); });
    for (QLineEdit* edit : {m_min, m_max})
        connect(edit, &QLineEdit::editingFinished, this, [this] { TakeLimits(); });
}

void CVQFileExtPage::Load(const CVQPrjSettings& settings) {
    // Every edit works on this copy, and nothing reaches the project's settings until Store copies
    // the lists back.
    m_lists = settings.fileExt;
    ShowGroup();
}

void CVQFileExtPage::Store(CVQPrjSettings& settings) const {
    settings.fileExt = m_lists;
}

int CVQFileExtPage::Group() const {
    return m_group->currentData().toInt();
}

const CVQCustomArray& CVQFileExtPage::Entries() const {
    // currentIndex() is -1 when no group is selected, and std::max falls back to the first list in
    // that case.
    return m_lists[static_cast<std::size_t>(std::max(m_group->currentIndex(), 0))];
}

CVQCustomArray& CVQFileExtPage::Current() {
    return m_lists[static_cast<std::size_t>(std::max(m_group->currentIndex(), 0))];
}

CVQFileExt* CVQFileExtPage::Selected() {
    const int row = m_list->currentRow();
    // No entry is selected when no row is current or when the row lies beyond the group's entries.
    if (row < 0 || row >= static_cast<int>(Current().size()))
        return nullptr;
    return &Current()[static_cast<std::size_t>(row)];
}

void CVQFileExtPage::ShowGroup() {
    {
        // Filling the list is no edit of its entries.
        const QSignalBlocker block(m_list);
        m_list->clear();
        for (const CVQFileExt& entry : Current()) {
            auto* item = new QListWidgetItem(QString::fromStdString(entry.ext));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(entry.enabled ? Qt::Checked : Qt::Unchecked);
            m_list->addItem(item);
        }
        // The first row is selected while signals are still blocked, so currentRowChanged does not
        // fire; ShowLimits is called directly after the block ends.
        m_list->setCurrentRow(Current().empty() ? -1 : 0);
    }
    ShowLimits();
}

void CVQFileExtPage::ShowLimits() {
    const CVQFileExt* entry = Selected();
    // While the fields are being filled, setChecked emits toggled, and TakeLimits would then write
    // the half-filled fields into the new entry; the flag makes it return instead.
    m_showing = true;
    m_limitMin->setChecked(entry && entry->limitMin);
    m_min->setText(entry ? KbText(entry->minSize) : QString());
    m_limitMax->setChecked(entry && entry->limitMax);
    m_max->setText(entry ? KbText(entry->maxSize) : QString());
    m_showing = false;
    // With no entry selected the limit fields are emptied and disabled.
    for (QWidget* widget : std::initializer_list<QWidget*>{m_limitMin, m_min, m_limitMax, m_max})
        widget->setEnabled(entry != nullptr);
}

// The limit fields into the selected entry; a size out of range is refused and shown again.
bool CVQFileExtPage::TakeLimits() {
    CVQFileExt* entry = Selected();
    // The return value tells ApplyToAll whether the selected entry now holds the fields' values.
    if (m_showing || !entry)
        return false;
    const std::optional<double> min = vq::BytesFromShownSize(kSizeKey, m_min->text().toStdString());
    // Each text gives no value when it cannot be read as a size within the key's range.
    const std::optional<double> max = vq::BytesFromShownSize(kSizeKey, m_max->text().toStdString());
    if (!min || !max) {
        // The message names the first field that failed, checking the minimum before the maximum.
        const int label = !min ? IDS_PS_EXT_MIN : IDS_PS_EXT_MAX;
        vq::MessageBox(
            this,
            QString::fromStdString(VQFormat(IDS_PS_OUT_OF_RANGE,
                                            CVQSettingsForm::FieldName(label).toStdString().c_str(),
                                            vq::ShownSizeRangeText(kSizeKey).c_str())),
            QMessageBox::Critical);
        // Showing the entry again puts its stored values back into both fields.
        ShowLimits();
        return false;
    }
    // A figure shown rounded keeps its exact bytes while the text stays as shown.
    if (m_min->text() != KbText(entry->minSize))
        entry->minSize = *min;
    if (m_max->text() != KbText(entry->maxSize))
        entry->maxSize = *max;
    // The check boxes are stored as 1 or 0, whether or not the sizes changed.
    entry->limitMin = m_limitMin->isChecked() ? 1 : 0;
    entry->limitMax = m_limitMax->isChecked() ? 1 : 0;
    return true;
}

bool CVQFileExtPage::AddTyped() {
    // A typed text that MakeFileExt refuses is reported, and the text stays in the field so it can
    // be corrected.
    const std::optional<CVQFileExt> entry = vq::MakeFileExt(m_newExt->text().toStdString());
    if (!entry) {
        vq::MessageBox(this, vq::UiFormat(IDS_PS_EXT_BAD, m_newExt->text()), QMessageBox::Critical);
        return false;
    }
    CVQCustomArray& list = Current();
    // An extension already in the group is not added a second time; its row, found by pointer
    // distance from the start of the list, is selected instead.
    if (const CVQFileExt* known = vq::FindExt(list, entry->ext)) {
        m_list->setCurrentRow(static_cast<int>(known - list.data()));
    } else {
        list.push_back(*entry);
        // The list is rebuilt with the new entry, and the selection then moves from row 0 to the
        // appended last row.
        ShowGroup();
        m_list->setCurrentRow(static_cast<int>(list.size()) - 1);
    }
    // The field is cleared only after a successful add or a match with an existing entry.
    m_newExt->clear();
    return true;
}

void CVQFileExtPage::RemoveSelected() {
    // The row is read before the check so it can be used for the erase and to place the selection
    // afterwards.
    const int row = m_list->currentRow();
    if (!Selected())
        return;
    Current().erase(Current().begin() + row);
    ShowGroup();
    // The selection stays on the same row, or moves to the new last row if the last one was
    // removed; removing row 2 of 3 gives min(2, 1) = 1, and an emptied list gives -1.
    m_list->setCurrentRow(std::min(row, static_cast<int>(Current().size()) - 1));
}

void CVQFileExtPage::CheckAll(bool on) {
    for (CVQFileExt& entry : Current())
        entry.enabled = on ? 1 : 0;
    // ShowGroup selects row 0 again, so the row selected before is put back afterwards.
    const int row = m_list->currentRow();
    ShowGroup();
    m_list->setCurrentRow(row);
}

void CVQFileExtPage::ResetGroup() {
    // Only the group on show is reset, and its entries are replaced with the group's default list.
    Current() = vq::DefaultExtList(Group(), false);
    ShowGroup();
}

void CVQFileExtPage::ApplyToAll() {
    // Pending edits in the limit fields are taken first; if they are refused, or no entry is
    // selected, nothing is copied to the other entries.
    if (!TakeLimits())
        return;
    // The limits are copied out first, because the loop also overwrites the selected entry itself.
    const CVQFileExt model = *Selected();
    for (CVQFileExt& entry : Current()) {
        entry.limitMin = model.limitMin;
        entry.minSize = model.minSize;
        entry.limitMax = model.limitMax;
        entry.maxSize = model.maxSize;
    }
}
