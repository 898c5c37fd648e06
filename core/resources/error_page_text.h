// The offline error page: why a file of a copy is not there, what to do about it, and the page
// made from the program's template. The integrated browser and the viewer show the same page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The folder, in the program's data folder, that holds the pages made.
inline constexpr std::string_view kErrorPageFolder = "_VQerror";

// Why a browsed file is missing, one bit each; the texts follow the first bit after kErrOnline.
enum VQErrorPageBit : int {
    kErrOnline = 1,      // the online address is known
    kErrDownloaded = 2,  // stored, but its links are not converted
    kErrFailed = 4,      // the download failed
    kErrOtherServer = 8, // skip reasons 1 to 8 follow, one bit each
    kErrUrlFilter = 16,
    kErrFileFilter = 32,
    kErrTooBig = 64,
    kErrTooSmall = 128,
    kErrPreview = 256,
    kErrOutsideStartDir = 512,
    kErrLevel = 1024,
    kErrDownloading = 2048,
    kErrNoNode = 4096,
    kErrNotDownloadedYet = 8192,
    kErrNotOnDevice = 16384, // the copy on a device names the file but does not hold it
};

struct CVQErrorPageInfo {
    int bits = 0;
    std::string onlineAddress;
    int errorCode = 0;    // the node's error number (kErrFailed)
    int level = 0;        // the node's level (kErrLevel)
    bool offsite = false; // the node lies on another server than the starting one
};

class CVQErrorPageText {
public:
    // The reason and advice texts of the first bit that has them.
    static std::string ReasonText(const CVQErrorPageInfo& info);
    static std::string AdviceText(const CVQErrorPageInfo& info);

    // The template with its ten markers filled; an address is written as HTML text, and as a
    // link only when it is an http, https, ftp or file address.
    static std::string PageText(const CVQErrorPageInfo& info);

    // Writes the page as a new "vq*.htm" file in folder (created when missing); none when it
    // cannot be written.
    static std::optional<std::string> Write(const CVQErrorPageInfo& info,
                                            const std::string& folder);
};
