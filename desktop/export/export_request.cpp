// The export settings of a project as an export request.
#include "desktop/export/export_request.h"

#include "desktop/project/doc.h"
#include "platform/card_readers.h"

namespace vq {

// Builds the device path with backslashes: an empty storage name gives \My Documents\Downloads,
// and a storage name of Storage Card gives \Storage Card\My Documents.
std::string DevicePath(const std::string& storageName) {
    if (storageName.empty())
        return "\\My Documents\\Downloads";
    return "\\" + storageName + "\\My Documents";
}

// Returns the card's My Documents folder, or an empty string when no drive is found. A mount point
// of / gets no second slash: /media/card gives /media/card/My Documents, and / gives /My
// Documents.
std::string CardFolder(char driveLetter) {
    // No drive chosen yet: the one the wizard offers, the removable drive with the highest letter.
    const CVQCardReaders readers;
    const std::optional<CVQDrive> drive =
        driveLetter ? readers.Drive(driveLetter) : readers.LastRemovable();
    if (!drive)
        return {};
    return drive->mountPoint + (drive->mountPoint == "/" ? "" : "/") + "My Documents";
}

CVQExportRequest ExportRequestOf(const CVQDoc& doc) {
    // The shared pointer is held for the whole function, so the settings stay alive while their
    // fields are read.
    const std::shared_ptr<const CVQPrjSettings> held = doc.Settings();
    const CVQPrjSettings& s = *held;
    CVQExportRequest request;
    request.kind = s.copyPrTo;
    // For kinds other than device and card, copyPrDirName is used as it stands.
    request.destination = s.copyPrDirName;
    if (s.copyPrTo == kExportToDevice)
        request.destination = DevicePath(s.storageName);
    else if (s.copyPrTo == kExportToCard)
        request.destination = CardFolder(s.readerDrive);
    request.copyProject = s.copyProject != 0;
    request.copyDownloaded = s.copyDownload != 0;
    request.zipPassword = s.copyPrZipPassword;
    request.fileTypeMask = s.fileTypeMask;
    request.reduceFactor = s.scaleLevel;
    request.previousReduceFactor = s.prevScaleLevel;
    request.resizePictures = s.scaleImages != 0;
    request.appAddress = s.appAddress;
    request.deviceRoot = doc.Options().deviceRoot;
    return request;
}

} // namespace vq
