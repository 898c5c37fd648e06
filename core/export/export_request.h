// One export of a project as the export job runs it: the kind, the destination and the flags,
// taken from the project's export settings or set by a caller (the wizard, AutoSync, the
// terminal).
#pragma once

#include <string>

class CVQDoc;
struct CVQPrjSettings;

enum VQExportKind {
    kExportToDevice = 1,
    kExportToCard = 2,
    kExportToFolder = 3,
    kExportToZip = 4,
    kExportToApp = 10,
};

struct CVQExportRequest {
    int kind = kExportToFolder; // VQ_COPYPRTO; an unknown kind is a folder copy
    // Kind 1: the device path ("\My Documents\Downloads"); kinds 2 and 3: a desktop folder;
    // kind 4: the archive's file name; kind 10: unused (appAddress).
    std::string destination;
    bool copyProject = true;    // VQ_COPYPROJECT, kinds 3 and 4
    bool copyDownloaded = true; // VQ_COPYDOWNLOAD, kinds 3 and 4
    std::string zipPassword;    // VQ_COPYPRZIPPASSWORD
    int fileTypeMask = 511;     // VQ_FILETYPEMASK, kinds 1 and 2
    int reduceFactor = 1;       // VQ_SCALELEVEL: 1 off, 2-5
    int previousReduceFactor = 1;
    bool resizePictures = false; // VQ_SCALEIMAGES
    std::string appAddress;      // the handheld app's address, kind 10
    std::string deviceRoot;      // the option "DeviceRoot" (else $VELLOQUIN_DEVICE_ROOT)
    // Threads shrinking pages and pictures ahead of the copy, kinds 1 and 2 (1: the job's own).
    int shrinkThreads = 2;
};

namespace vq {

// The device path of kind 1: "\My Documents\Downloads" for the main memory, else
// "\<storage>\My Documents".
std::string DevicePath(const std::string& storageName);
// The folder of kind 2 on the card in drive letter (0: the removable drive with the highest
// letter, else the first volume mounted for the user under /media or /run/media): its mount
// point and "My Documents"; empty when no mounted volume has that letter.
std::string CardFolder(char driveLetter);
// The folder of kind 2 the settings choose: the card's "My Documents" folder the wizard stored,
// else the one of the drive letter.
std::string CardFolderOf(const CVQPrjSettings& settings);
// The card a folder of kind 2 lies on: the folder above its "My Documents".
std::string CardOf(const std::string& cardFolder);

// The folder the device is mounted as when nothing names it: the first volume mounted for the
// user under /media or /run/media, else the removable drive with the highest letter; empty when
// there is none.
std::string MountedDeviceGuess();

// The desktop folder an export writes into: the device path inside the device's folder for kind
// 1, the destination itself otherwise.
std::string WrittenFolder(const CVQExportRequest& request);

// The export the project's settings describe, the destination made from the storage name (kind
// 1) or the drive letter (kind 2).
CVQExportRequest ExportRequestOf(const CVQDoc& doc);

} // namespace vq
