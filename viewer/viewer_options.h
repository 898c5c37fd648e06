// The viewer options: one record, read at start and written at exit under the registry section
// "Options" of the device.
#pragma once

#include <string>

class CVQRegistry;

struct CVQViewerOptions {
    bool showWelcome = true; // show the welcome page at the next start
    bool fitToScreen = true; // pages are shrunk to the screen's width
    int textSize = 2;        // 0 "Smallest" ... 4 "Largest"; other values are kept as they are
    bool showImages = true;  // false: "Hide Pictures" is ticked
    bool addressBar = false;
    bool clearType = true;
    // The device folder (stand-in for the device's file system); empty: $VELLOQUIN_DEVICE_ROOT.
    // Read only: the viewer never writes it.
    std::string deviceRoot;

    // Each value is read on its own; one that is missing or unreadable keeps its default.
    void Read(const CVQRegistry& registry);
    // Writes the five switches as 0 or 1 and the text size as held.
    void Write(CVQRegistry& registry) const;
};

// The text size "Medium" stands for a value outside 0-4.
int EffectiveTextSize(int textSize);
