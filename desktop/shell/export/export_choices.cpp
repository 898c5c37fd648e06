// The export settings' shared widgets and selection dialogs.
#include "desktop/shell/export/export_choices.h"

#include "core/export/export_request.h"
#include "core/project/file_types.h"
#include "core/project/project_settings.h"
#include "core/resources/string_ids.h"
#include "desktop/shell/accessible_names.h"
#include "desktop/shell/ui_text.h"
#include "platform/card_readers.h"
#include "platform/device_folder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <algorithm>

namespace vq {

// Entry i stands for box i: TypeMask and the wizard's grid both read this array by index, so the
// order here must match the order the boxes are built in. The last entry carries three group bits
// at once, so ticking "Other" selects Java, other and archive files together.
const std::array<VQTypeBox, 6> kExportTypeBoxes = {{
    {IDS_EXPW_TYPE_HTML, kGroupHtml},
    {IDS_EXPW_TYPE_IMAGE, kGroupImage},
    {IDS_EXPW_TYPE_AUDIO, kGroupAudio},
    {IDS_EXPW_TYPE_VIDEO, kGroupVideo},
    {IDS_EXPW_TYPE_DOC, kGroupDocument},
    {IDS_EXPW_TYPE_OTHER, kGroupJava | kGroupOther | kGroupArchive},
}};

// ORs the group bits of each ticked box. Ticking HTML and Audio gives kGroupHtml | kGroupAudio,
// and with no box ticked the mask is 0.
int TypeMask(const VQTypeBoxes& boxes) {
    int mask = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i]->isChecked())
            mask |= kExportTypeBoxes[i].bits;
    return mask;
}

QComboBox* ReduceFactorList(int scaleLevel, QWidget* parent) {
    auto* list = new QComboBox(parent);
    for (int factor = 2; factor <= 5; ++factor)
        list->addItem(QString::number(factor), factor);
    // Items 2 to 5 sit at indexes 0 to 3, so the index is the clamped factor minus 2. A stored 1
    // (reduction off) shows "2", and a stored 7 shows "5".
    list->setCurrentIndex(std::clamp(scaleLevel, 2, 5) - 2);
    vq::NameControl(list, vq::UiText(IDS_EXPW_REDUCE)); // the box beside it says what it reduces
    return list;
}

// Kind 2 reads the card folder straight from the settings. Any other kind looks for the device
// folder under deviceRoot and gives the storage's device path inside it, or an empty string when
// no device folder is found.
QString ShownDeviceFolder(const CVQPrjSettings& settings, const std::string& deviceRoot) {
    // The folders as this system writes them, below the card's or the device's mounted folder.
    if (settings.copyPrTo == 2)
        return QString::fromStdString(CardFolderOf(settings));
    const std::optional<CVQDeviceFolder> device = CVQDeviceFolder::Find(deviceRoot);
    return device ? QString::fromStdString(device->LocalPath(DevicePath(settings.storageName)))
                  : QString();
}

namespace {

// The list's choice, or -1 when cancelled. The dialog is a child of parent, so that tests and
// screenshots find it among the modal windows.
int Choose(QWidget* parent, int titleId, const QStringList& items, int current) {
    QInputDialog dialog(parent);
    dialog.setWindowTitle(UiText(titleId));
    dialog.setLabelText(UiText(titleId));
    dialog.setComboBoxItems(items);
    dialog.setComboBoxEditable(false);
    // An out-of-range current, such as the -1 that SelectReaderDrive passes when the stored drive
    // is not mounted, leaves the dialog's own default selection.
    if (current >= 0 && current < items.size())
        dialog.setTextValue(items[current]);
    dialog.setOkButtonText(UiText(IDS_BUTTON_OK));
    dialog.setCancelButtonText(UiText(IDS_BUTTON_CANCEL));
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    // The choice is mapped back by its text, so two equal items would both give the index of the
    // first one.
    return static_cast<int>(items.indexOf(dialog.textValue()));
}

} // namespace

bool SelectStorage(QWidget* parent, const std::string& deviceRoot, CVQPrjSettings& settings) {
    std::vector<std::string> cards;
    if (const std::optional<CVQDeviceFolder> device = CVQDeviceFolder::Find(deviceRoot))
        cards = device->StorageCards();
    // Index 0 is always the main memory, so a card's index in items is its index in cards plus
    // one; the chosen - 1 below undoes that shift.
    QStringList items{UiText(IDS_EXPW_MAIN_MEMORY)};
    int current = 0;
    for (const std::string& card : cards) {
        // items.size() before the append is the index this card is about to get.
        if (card == settings.storageName)
            current = static_cast<int>(items.size());
        items << QString::fromStdString(card);
    }
    const int chosen = Choose(parent, IDS_EXPW_SELECT_STORAGE, items, current);
    if (chosen < 0)
        return false;
    // The main memory is stored as an empty storage name.
    settings.storageName = chosen == 0 ? std::string() : cards[chosen - 1];
    settings.copyPrDirName = DevicePath(settings.storageName);
    return true;
}

bool SelectReaderDrive(QWidget* parent, CVQPrjSettings& settings) {
    const std::vector<CVQDrive> drives = CVQCardReaders().Drives();
    // With no drive there is nothing to choose, and the caller sees the same false as after
    // Cancel.
    if (drives.empty())
        return false;
    QStringList items;
    int current = -1;
    for (const CVQDrive& drive : drives) {
        if (drive.letter == settings.readerDrive)
            current = static_cast<int>(items.size());
        const int label = drive.removable ? IDS_EXPW_DRIVE_REMOVABLE : IDS_EXPW_DRIVE_LOCAL;
        // The "%c" in the label text is replaced by the drive's letter.
        items << UiText(label).replace(QStringLiteral("%c"), QChar(drive.letter));
    }
    const int chosen = Choose(parent, IDS_EXPW_SELECT_DRIVE, items, current);
    if (chosen < 0)
        return false;
    settings.readerDrive = drives[chosen].letter;
    settings.copyPrDirName = CardFolder(settings.readerDrive);
    return true;
}

char DefaultReaderDrive() {
    const std::optional<CVQDrive> drive = CVQCardReaders().LastRemovable();
    return drive ? drive->letter : 0;
}

} // namespace vq
