// Shrinking a picture for a small screen: the stand-in of the desktop's picture library.
#pragma once

#include <string>

class CVQPictureScaler {
public:
    // Whether pictures can be scaled here at all.
    static bool Available();

    // Loads source, scales it to width / factor by height / factor and saves it as target in the
    // format its extension names ("bmp", "gif", "jpg"/"jpeg", "png", "tiff"; any other
    // extension BMP, none JPEG; compared case-sensitively). A format that cannot be written here
    // is saved as PNG data under the target's name. False when any step fails.
    static bool Scale(const std::string& source, const std::string& target, int factor);
};
