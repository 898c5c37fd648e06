// Shrinking a picture for a small screen: the stand-in of the desktop's picture library.
#pragma once

#include <string>

class CVQPictureScaler {
public:
    // Whether pictures can be scaled here at all.
    static bool Available();

    // Loads source, scales it to width / factor by height / factor and encodes it in memory in
    // the format the extension of targetName names ("bmp", "gif", "jpg"/"jpeg", "png", "tiff";
    // any other extension BMP, none JPEG; compared case-sensitively). A format that cannot be
    // written here is encoded as PNG. False when any step fails. Safe on several threads at once.
    static bool Scale(const std::string& source, int factor, const std::string& targetName,
                      std::string& bytes);
};
