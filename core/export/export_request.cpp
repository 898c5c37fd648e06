// The export settings of a project as an export request.
#include "core/export/export_request.h"

#include "core/project/doc.h"
#include "platform/card_readers.h"
#include "platform/device_folder.h"

#include <string_view>
#include <vector>

namespace vq {

std::string DevicePath(const std::string& storageName) {
    // An empty storage name means the main memory; for example, "SD" gives "\SD\My Documents".
    if (storageName.empty())
        return "\\My Documents\\Downloads";
    return "\\" + storageName + "\\My Documents";
}

namespace {

constexpr std::string_view kDocuments = "/My Documents";

std::string DocumentsOn(const std::string& mountPoint) {
    // A volume mounted at "/" gives "/My Documents", not "//My Documents".
    return (mountPoint == "/" ? std::string() : mountPoint) + std::string(kDocuments);
}

bool EndsWith(const std::string& text, std::string_view end) {
    // The size check comes first, so compare's start offset cannot wrap below zero.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

std::string CardFolder(char driveLetter) {
    // No drive chosen yet: the one the wizard offers, the removable drive with the highest letter.
    const CVQCardReaders readers;
    const std::optional<CVQDrive> drive =
        driveLetter ? readers.Drive(driveLetter) : readers.LastRemovable();
    if (drive)
        return DocumentsOn(drive->mountPoint);
    const std::vector<std::string> media =
        driveLetter ? std::vector<std::string>() : readers.MediaFolders();
    return media.empty() ? std::string() : DocumentsOn(media.front());
}

std::string CardFolderOf(const CVQPrjSettings& settings) {
    // A folder of a folder export or a drive path of another system is not a card's folder.
    const std::string& stored = settings.copyPrDirName;
    // Only an absolute path ending in "/My Documents" is taken as the stored card folder.
    if (!stored.empty() && stored.front() == '/' && EndsWith(stored, kDocuments))
        return stored;
    return CardFolder(settings.readerDrive);
}

std::string CardOf(const std::string& cardFolder) {
    if (!EndsWith(cardFolder, kDocuments))
        return cardFolder;
    // For example, "/media/u/CARD/My Documents" gives "/media/u/CARD"; "/My Documents" leaves an
    // empty string, which becomes "/".
    const std::string card = cardFolder.substr(0, cardFolder.size() - kDocuments.size());
    return card.empty() ? "/" : card;
}

std::string MountedDeviceGuess() {
    const CVQCardReaders readers;
    // The order is the reverse of CardFolder's: media folders first, then the removable drive.
    const std::vector<std::string> media = readers.MediaFolders();
    if (!media.empty())
        return media.front();
    const std::optional<CVQDrive> drive = readers.LastRemovable();
    return drive ? drive->mountPoint : std::string();
}

std::string WrittenFolder(const CVQExportRequest& request) {
    if (request.kind != kExportToDevice)
        return request.destination;
    const std::optional<CVQDeviceFolder> device = CVQDeviceFolder::Find(request.deviceRoot);
    // When the device root is not found, the device path itself is returned.
    return device ? device->LocalPath(request.destination) : request.destination;
}

CVQExportRequest ExportRequestOf(const CVQDoc& doc) {
    // Holding the shared pointer keeps the settings alive while their fields are copied.
    const std::shared_ptr<const CVQPrjSettings> held = doc.Settings();
    const CVQPrjSettings& s = *held;
    CVQExportRequest request;
    request.kind = s.copyPrTo;
    // Folder, zip, app and unknown kinds keep the stored name; device and card rebuild it below.
    request.destination = s.copyPrDirName;
    if (s.copyPrTo == kExportToDevice)
        request.destination = DevicePath(s.storageName);
    else if (s.copyPrTo == kExportToCard)
        request.destination = CardFolderOf(s);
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
