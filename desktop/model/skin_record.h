// The look of the program's areas: colours and flags per area (panes, toolbars, menus, tabs,
// trees, the Download Info tab, dialogs), derived from a visual theme or read from a skin file's
// "Skin.inf". Colours are kept as the skin format writes them: 0x00BBGGRR, with two special
// values for "no colour" and "the default colour".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

using VQColorRef = std::uint32_t;

inline constexpr VQColorRef kClrNone = 0xFFFFFFFF;    // "CLR_NONE": no colour, the system's
inline constexpr VQColorRef kClrDefault = 0xFF000000; // "CLR_DEFAULT": the default colour

constexpr VQColorRef VQRgb(int red, int green, int blue) {
    return static_cast<VQColorRef>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
constexpr int VQRed(VQColorRef c) {
    return static_cast<int>(c & 0xFF);
}
constexpr int VQGreen(VQColorRef c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int VQBlue(VQColorRef c) {
    return static_cast<int>((c >> 16) & 0xFF);
}
// A colour to paint with (neither "CLR_NONE" nor "CLR_DEFAULT").
constexpr bool VQIsPlainColor(VQColorRef c) {
    return (c & 0xFF000000) == 0;
}

// The system colours the defaults are taken from (the theme's).
struct CVQSkinSystemColors {
    VQColorRef face = VQRgb(0xF0, 0xF0, 0xF0);
    VQColorRef highlight = VQRgb(0xFF, 0xFF, 0xFF);
    VQColorRef shadow = VQRgb(0xA0, 0xA0, 0xA0);
    VQColorRef text = VQRgb(0, 0, 0);
    VQColorRef frame = VQRgb(0x64, 0x64, 0x64);
    VQColorRef window = VQRgb(0xFF, 0xFF, 0xFF);
};

struct CVQSkinToolbar {
    VQColorRef bkgrndColor = 0, transpColor = 0, hiliteColor = 0, shadowColor = 0;
    int useBkgrndBmp = 0, useImageBmps = 0, useTbBmp = 0;
    int buttonWidth = 0, buttonHeight = 0, numButtons = 0;
};

struct CVQSkinPopupMenu {
    VQColorRef bkgrndColor = 0, hiliteColor = 0, shadowColor = 0, embossColor = 0, transpColor = 0,
               checkBkgrndColor = 0, textColor = 0, hiliteTextColor = 0, disTextColor = 0,
               textShadowColor = 0;
};

struct CVQSkinSplitter {
    VQColorRef faceColor = 0, shadowColor = 0, hiliteColor = 0, textColor = 0, frameColor = 0;
};

struct CVQSkinTab {
    VQColorRef bkgrndColor = 0, disBkgrndColor = 0, hiliteColor = 0, shadowColor = 0, darkColor = 0,
               textColor = 0, disTextColor = 0, transpColor = 0;
    int useImageBmps = 0;
};

struct CVQSkinPane {
    VQColorRef bkgrndColor = 0;
    int useBkgrndBmp = 0;
};

struct CVQSkinTree {
    VQColorRef bkgrndColor = kClrNone, textColor = kClrNone, markColor = kClrNone;
};

struct CVQSkinDownloadInfo {
    VQColorRef bkgrndColor = 0, textColor = 0, editTextColor = 0, plotBkgrndColor = 0,
               plotGridColor = 0, plotLineColor = 0, timeElapsedColor = 0, timeRemainColor = 0,
               listBkgrndColor = 0, listTextColor = 0;
    int useBkgrndBmp = 0, usePlotBkgrndBmp = 0;
};

struct CVQSkinDialogs {
    VQColorRef bkgrndColor = 0, editBkgrndColor = 0, textColor = 0, bmpBkgrndColor = 0,
               bmpTextColor = 0, headerBkgrndColor = 0, headerTextColor = 0;
    int useBkgrndBmp = 0; // read from "Right Pane", "UseBkgrndBmp"
};

struct CVQSkinRecord {
    // The longest value a key may have, and the longest "Skin.inf" read.
    static constexpr std::size_t kMaxValue = 1039;
    static constexpr std::size_t kMaxInfSize = 256 * 1024;
    // Toolbar button sizes and counts beyond these are not a skin's: the value stays as it was.
    static constexpr int kMaxButtonSize = 256;
    static constexpr int kMaxButtons = 256;

    // The record of a theme: the system colours spread over the areas.
    static CVQSkinRecord Defaults(const CVQSkinSystemColors& system);

    // Reads the keys of a "Skin.inf" text over the values held (each missing or unreadable key
    // keeps its value). Returns the number of keys that were present but unreadable.
    int ReadInf(std::string_view text);

    double version = 1.0;
    CVQSkinToolbar toolbar;
    CVQSkinToolbar menu;
    CVQSkinPopupMenu popupMenu;
    VQColorRef statusBarColor = kClrDefault;
    CVQSkinSplitter splitter;
    CVQSkinPane leftPane;
    CVQSkinTab leftTab;
    CVQSkinTree leftTree;
    CVQSkinToolbar leftToolbar;
    CVQSkinPane rightPane;
    CVQSkinTab rightTab;
    CVQSkinToolbar rightToolbar;
    CVQSkinDownloadInfo downloadInfo;
    CVQSkinDialogs dialogs;
    std::string path; // the skin file, empty for a theme
};

namespace vq {

// "#RRGGBB", "CLR_NONE" or "CLR_DEFAULT" (any case); false for anything else.
bool ParseSkinColor(std::string_view text, VQColorRef& color);
std::string FormatSkinColor(VQColorRef color);

} // namespace vq
