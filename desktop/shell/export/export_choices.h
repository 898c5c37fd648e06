// What the export wizard and the "AutoSync Settings" dialog share: the file-type boxes with their
// group bits, the shown device folder, and the two selection dialogs behind "...".
#pragma once

#include <QString>
#include <array>
#include <string>

struct CVQPrjSettings;
class QCheckBox;
class QComboBox;
class QWidget;

namespace vq {

struct VQTypeBox {
    int textId;
    int bits; // the file-type groups the box stands for
};
// "HTML", "Image", "Audio", "Video", "Doc.", "Other" (Java, other and archives).
extern const std::array<VQTypeBox, 6> kExportTypeBoxes;
using VQTypeBoxes = std::array<QCheckBox*, 6>;
// The mask of the ticked boxes.
int TypeMask(const VQTypeBoxes& boxes);

// The reduce factors "2" to "5", the current one the stored factor (2 while off).
QComboBox* ReduceFactorList(int scaleLevel, QWidget* parent);

// The folder "Copy to Directory" shows: the device path inside the device's folder (the option
// deviceRoot, else $VELLOQUIN_DEVICE_ROOT) for kind 1, the card's "My Documents" folder for kind
// 2 ("/media/ann/CARD/My Documents"); empty when no device or card is known.
QString ShownDeviceFolder(const CVQPrjSettings& settings, const std::string& deviceRoot);

// "Select Storage": "Main Memory" and the device's storage cards. OK sets the storage name
// (empty for the main memory) and the destination; false when cancelled.
bool SelectStorage(QWidget* parent, const std::string& deviceRoot, CVQPrjSettings& settings);
// "Select Card Reader Drive": every mounted drive by letter and type, the current one
// preselected. OK sets the drive letter and the destination; false when cancelled or no drive.
bool SelectReaderDrive(QWidget* parent, CVQPrjSettings& settings);

// The removable drive a card reader most likely is, when no drive was chosen yet; 0 for none.
char DefaultReaderDrive();

} // namespace vq
