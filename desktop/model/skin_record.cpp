// The skin record: its defaults from a theme and its reading from "Skin.inf".
#include "desktop/model/skin_record.h"

#include "core/address/text_util.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

namespace {

// The average of two colours, channel by channel, halves rounded down.
VQColorRef Average(VQColorRef a, VQColorRef b) {
    // For example, channels 0xF0 and 0x33 give (240 + 51) / 2 = 145.
    return VQRgb((VQRed(a) + VQRed(b)) / 2, (VQGreen(a) + VQGreen(b)) / 2,
                 (VQBlue(a) + VQBlue(b)) / 2);
}

// The transparent colour is a fixed grey of 0xC0 in each channel, not a theme colour; the
// toolbar's flags and sizes are not touched here.
void SetToolbar(CVQSkinToolbar& bar, const CVQSkinSystemColors& s) {
    bar.bkgrndColor = s.face;
    bar.transpColor = VQRgb(0xC0, 0xC0, 0xC0);
    bar.hiliteColor = s.highlight;
    bar.shadowColor = s.shadow;
}

void SetTab(CVQSkinTab& tab, const CVQSkinSystemColors& s) {
    tab.bkgrndColor = s.face;
    // The disabled background lies halfway between face and highlight: a face channel of 0xC0 and
    // a highlight channel of 0xFF give 0xDF.
    tab.disBkgrndColor = Average(s.face, s.highlight);
    tab.hiliteColor = s.highlight;
    tab.shadowColor = s.shadow;
    tab.darkColor = s.frame;
    tab.textColor = s.text;
    tab.disTextColor = VQRgb(0x80, 0x80, 0x80);
    tab.transpColor = VQRgb(0xC0, 0xC0, 0xC0);
}

// How ReadKey parses a value: a colour, a flag of 0 or 1, or a size from 0 to kMaxButtonSize.
enum class VQKeyKind { kColor, kFlag, kSize };

// One key of the file bound to the field it fills; ReadKey casts value back according to kind, so
// the kind and the pointer must agree.
struct CVQSkinKey {
    const char* section;
    const char* key;
    VQKeyKind kind;
    void* value; // VQColorRef* for colours, int* otherwise
};

// Because TranspColor is left out when menu is set, the menu bar's transparent colour is never
// read from the file and keeps the value it already had.
void AddToolbarKeys(std::vector<CVQSkinKey>& keys, const char* section, CVQSkinToolbar& t,
                    bool menu) {
    using K = VQKeyKind;
    keys.push_back({section, "BkgrndColor", K::kColor, &t.bkgrndColor});
    keys.push_back({section, "UseBkgrndBmp", K::kFlag, &t.useBkgrndBmp});
    if (menu)
        keys.push_back({section, "UseTbBmp", K::kFlag, &t.useTbBmp});
    keys.push_back({section, "UseImageBmps", K::kFlag, &t.useImageBmps});
    keys.push_back({section, "ButtonWidth", K::kSize, &t.buttonWidth});
    keys.push_back({section, "ButtonHeight", K::kSize, &t.buttonHeight});
    keys.push_back({section, "NumButtons", K::kSize, &t.numButtons});
    if (!menu)
        keys.push_back({section, "TranspColor", K::kColor, &t.transpColor});
    keys.push_back({section, "HiliteColor", K::kColor, &t.hiliteColor});
    keys.push_back({section, "ShadowColor", K::kColor, &t.shadowColor});
}

// Both tabs share these nine keys, each under its own section name.
void AddTabKeys(std::vector<CVQSkinKey>& keys, const char* section, CVQSkinTab& t) {
    using K = VQKeyKind;
    keys.push_back({section, "BkgrndColor", K::kColor, &t.bkgrndColor});
    keys.push_back({section, "DisBkgrndColor", K::kColor, &t.disBkgrndColor});
    keys.push_back({section, "HiliteColor", K::kColor, &t.hiliteColor});
    keys.push_back({section, "ShadowColor", K::kColor, &t.shadowColor});
    keys.push_back({section, "DarkColor", K::kColor, &t.darkColor});
    keys.push_back({section, "TextColor", K::kColor, &t.textColor});
    keys.push_back({section, "DisTextColor", K::kColor, &t.disTextColor});
    keys.push_back({section, "UseImageBmps", K::kFlag, &t.useImageBmps});
    keys.push_back({section, "TranspColor", K::kColor, &t.transpColor});
}

// Every key of "Skin.inf" but "Version", in reading order, bound to its place in r.
std::vector<CVQSkinKey> SkinKeys(CVQSkinRecord& r) {
    using K = VQKeyKind;
    // Every entry points into r, so the list is usable only while r lives.
    std::vector<CVQSkinKey> keys;
    AddToolbarKeys(keys, "Toolbar", r.toolbar, false);
    // The menu bar's keys are the toolbar's without "TranspColor", with "UseTbBmp".
    AddToolbarKeys(keys, "Menu", r.menu, true);
    CVQSkinPopupMenu& p = r.popupMenu;
    // Each pair names a key and the colour field it fills, all under one section.
    for (auto [key, value] : {std::pair{"BkgrndColor", &p.bkgrndColor},
                              {"HiliteColor", &p.hiliteColor},
                              {"ShadowColor", &p.shadowColor},
                              {"EmbossColor", &p.embossColor},
                              {"TranspColor", &p.transpColor},
                              {"CheckBkgrndColor", &p.checkBkgrndColor},
                              {"TextColor", &p.textColor},
                              {"HiliteTextColor", &p.hiliteTextColor},
                              {"DisTextColor", &p.disTextColor},
                              {"TextShadowColor", &p.textShadowColor}})
        keys.push_back({"Popup Menu", key, K::kColor, value});
    keys.push_back({"Status Bar", "BkgrndColor", K::kColor, &r.statusBarColor});
    CVQSkinSplitter& s = r.splitter;
    for (auto [key, value] : {std::pair{"FaceColor", &s.faceColor},
                              {"ShadowColor", &s.shadowColor},
                              {"HiliteColor", &s.hiliteColor},
                              {"TextColor", &s.textColor},
                              {"FrameColor", &s.frameColor}})
        keys.push_back({"Splitter", key, K::kColor, value});
    keys.push_back({"Left Pane", "BkgrndColor", K::kColor, &r.leftPane.bkgrndColor});
    keys.push_back({"Left Pane", "UseBkgrndBmp", K::kFlag, &r.leftPane.useBkgrndBmp});
    AddTabKeys(keys, "Left Pane.Tab", r.leftTab);
    keys.push_back({"Left Pane.Tree", "BkgrndColor", K::kColor, &r.leftTree.bkgrndColor});
    keys.push_back({"Left Pane.Tree", "TextColor", K::kColor, &r.leftTree.textColor});
    keys.push_back({"Left Pane.Tree", "MarkColor", K::kColor, &r.leftTree.markColor});
    // The left toolbar reads the toolbar's keys except the background colour and the
    // background-image flag.
    CVQSkinToolbar& lt = r.leftToolbar;
    keys.push_back({"Left Pane.Toolbar", "UseImageBmps", K::kFlag, &lt.useImageBmps});
    keys.push_back({"Left Pane.Toolbar", "ButtonWidth", K::kSize, &lt.buttonWidth});
    keys.push_back({"Left Pane.Toolbar", "ButtonHeight", K::kSize, &lt.buttonHeight});
    keys.push_back({"Left Pane.Toolbar", "NumButtons", K::kSize, &lt.numButtons});
    keys.push_back({"Left Pane.Toolbar", "TranspColor", K::kColor, &lt.transpColor});
    keys.push_back({"Left Pane.Toolbar", "HiliteColor", K::kColor, &lt.hiliteColor});
    keys.push_back({"Left Pane.Toolbar", "ShadowColor", K::kColor, &lt.shadowColor});
    keys.push_back({"Right Pane", "BkgrndColor", K::kColor, &r.rightPane.bkgrndColor});
    keys.push_back({"Right Pane", "UseBkgrndBmp", K::kFlag, &r.rightPane.useBkgrndBmp});
    AddTabKeys(keys, "Right Pane.Tab", r.rightTab);
    // The right toolbar reads only its image flag and two colours; its sizes and other colours
    // keep their values.
    keys.push_back({"Right Pane.Toolbar", "UseImageBmps", K::kFlag, &r.rightToolbar.useImageBmps});
    keys.push_back({"Right Pane.Toolbar", "HiliteColor", K::kColor, &r.rightToolbar.hiliteColor});
    keys.push_back({"Right Pane.Toolbar", "ShadowColor", K::kColor, &r.rightToolbar.shadowColor});
    CVQSkinDownloadInfo& d = r.downloadInfo;
    const char* info = "Right Pane.Download Info";
    keys.push_back({info, "BkgrndColor", K::kColor, &d.bkgrndColor});
    keys.push_back({info, "UseBkgrndBmp", K::kFlag, &d.useBkgrndBmp});
    keys.push_back({info, "TextColor", K::kColor, &d.textColor});
    keys.push_back({info, "EditTextColor", K::kColor, &d.editTextColor});
    keys.push_back({info, "PlotBkgrndColor", K::kColor, &d.plotBkgrndColor});
    keys.push_back({info, "UsePlotBkgrndBmp", K::kFlag, &d.usePlotBkgrndBmp});
    for (auto [key, value] : {std::pair{"PlotGridColor", &d.plotGridColor},
                              {"PlotLineColor", &d.plotLineColor},
                              {"TimeElapsedColor", &d.timeElapsedColor},
                              {"TimeRemainColor", &d.timeRemainColor},
                              {"ListBkgrndColor", &d.listBkgrndColor},
                              {"ListTextColor", &d.listTextColor}})
        keys.push_back({info, key, K::kColor, value});
    CVQSkinDialogs& g = r.dialogs;
    for (auto [key, value] : {std::pair{"BkgrndColor", &g.bkgrndColor},
                              {"EditBkgrndColor", &g.editBkgrndColor},
                              {"TextColor", &g.textColor},
                              {"BmpBkgrndColor", &g.bmpBkgrndColor},
                              {"BmpTextColor", &g.bmpTextColor},
                              {"HeaderBkgrndColor", &g.headerBkgrndColor},
                              {"HeaderTextColor", &g.headerTextColor}})
        keys.push_back({"Dialogs", key, K::kColor, value});
    // The dialogs have no flag of their own: the right pane's decides.
    keys.push_back({"Right Pane", "UseBkgrndBmp", K::kFlag, &g.useBkgrndBmp});
    return keys;
}

// Only space, tab and CR are stripped, the CR being what remains of a CR LF line split at LF.
std::string_view Trim(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string Lower(std::string_view text) {
    return vq::ToLowerAscii(text);
}

// The values of an INI text by lower-case section and key; the first of a name counts, as the
// system's profile reader finds it.
using CVQIniValues = std::map<std::pair<std::string, std::string>, std::string>;

// Lines before the first section header are kept under the empty section name, which no key of the
// record asks for.
CVQIniValues ReadIni(std::string_view text) {
    CVQIniValues values;
    std::string section;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // A ';' starts a comment only at the start of a line; after a value it is part of the
        // value.
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            // For example, "[Left Pane.Tab]" gives "left pane.tab"; a header without ']' takes the
            // rest of the line as its name.
            const std::size_t close = line.find(']');
            section = Lower(
                Trim(line.substr(1, close == std::string_view::npos ? line.npos : close - 1)));
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        std::string_view value = Trim(line.substr(equals + 1));
        // Outer double quotes are removed from a value of two or more characters, e.g.
        // "\"#FF0000\"" gives #FF0000; a lone quote stays.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // emplace leaves an existing entry untouched, so a key repeated in a section keeps its
        // first value; each value is cut to kMaxValue bytes.
        values.emplace(std::pair{section, Lower(Trim(line.substr(0, equals)))},
                       std::string(value.substr(0, CVQSkinRecord::kMaxValue)));
    }
    return values;
}

// The whole text must be a number within low..high, so "+1", " 1" and "1x" fail. On any failure
// out is left as it was, so the field keeps its previous value.
bool ParseInt(std::string_view text, int low, int high, int& out) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return false;
    out = value;
    return true;
}

// A failed parse leaves the bound field unchanged and returns false, which ReadInf counts.
bool ReadKey(const CVQSkinKey& key, std::string_view text) {
    switch (key.kind) {
    case VQKeyKind::kColor:
        return vq::ParseSkinColor(text, *static_cast<VQColorRef*>(key.value));
    case VQKeyKind::kFlag:
        return ParseInt(text, 0, 1, *static_cast<int*>(key.value));
    case VQKeyKind::kSize:
        return ParseInt(text, 0, CVQSkinRecord::kMaxButtonSize, *static_cast<int*>(key.value));
    }
    return false;
}

// Accepts a finite number from 0 to 1000 with nothing after it, e.g. "1.5"; "1.5x", "-1" and "inf"
// fail and leave version unchanged.
bool ReadVersion(std::string_view text, double& version) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
        value < 0 || value > 1000)
        return false;
    version = value;
    return true;
}

} // namespace

// Colours come from the theme's colours or from fixed values. The flags and button sizes of the
// toolbars, tabs and panes are not set here and keep the record's initial values.
CVQSkinRecord CVQSkinRecord::Defaults(const CVQSkinSystemColors& s) {
    CVQSkinRecord r;
    SetToolbar(r.toolbar, s);
    SetToolbar(r.menu, s);
    SetToolbar(r.leftToolbar, s);
    SetToolbar(r.rightToolbar, s);
    r.popupMenu = {s.face,
                   s.highlight,
                   s.shadow,
                   s.shadow,
                   VQRgb(0xC0, 0xC0, 0xC0),
                   s.highlight,
                   s.text,
                   s.text,
                   VQRgb(0x80, 0x80, 0x80),
                   s.highlight};
    r.splitter = {s.face, s.shadow, s.highlight, s.text, s.frame};
    r.leftPane.bkgrndColor = s.face;
    r.rightPane.bkgrndColor = s.face;
    SetTab(r.leftTab, s);
    SetTab(r.rightTab, s);
    CVQSkinDownloadInfo& d = r.downloadInfo;
    d.bkgrndColor = s.face;
    d.textColor = s.text;
    d.editTextColor = s.text;
    // The plot uses fixed colours rather than theme ones: a black background, a pale blue grid and
    // a white line.
    d.plotBkgrndColor = VQRgb(0, 0, 0);
    d.plotGridColor = VQRgb(0xC0, 0xC0, 0xFF);
    d.plotLineColor = VQRgb(0xFF, 0xFF, 0xFF);
    d.timeElapsedColor = VQRgb(0x66, 0x33, 0x99);
    d.timeRemainColor = VQRgb(0x00, 0x80, 0x00);
    d.listBkgrndColor = s.window;
    d.listTextColor = s.text;
    r.dialogs = {s.face, s.window, s.text, s.face, s.text, s.face, s.text, 0};
    return r;
}

int CVQSkinRecord::ReadInf(std::string_view text) {
    // Only the first kMaxInfSize bytes are read; the rest of a larger file is ignored.
    const CVQIniValues values = ReadIni(text.substr(0, kMaxInfSize));
    int unreadable = 0;
    // Section and key names are lower-cased on both sides, so "[general]" and "VERSION=" still
    // match.
    const auto find = [&](const char* section, const char* key) -> const std::string* {
        const auto it = values.find({Lower(section), Lower(key)});
        return it == values.end() ? nullptr : &it->second;
    };
    // A missing key is not counted and leaves its field as it was, so reading onto Defaults keeps
    // theme values for whatever the file leaves out.
    if (const std::string* value = find("General", "Version"))
        unreadable += ReadVersion(*value, version) ? 0 : 1;
    // Keys are read in SkinKeys order. The right pane's background flag is listed twice, so its
    // value is parsed twice and, when unreadable, counted twice.
    for (const CVQSkinKey& key : SkinKeys(*this)) {
        if (const std::string* value = find(key.section, key.key))
            unreadable += ReadKey(key, *value) ? 0 : 1;
    }
    // The number of values that were present but unreadable; 0 when every present value parsed.
    return unreadable;
}

namespace vq {

bool ParseSkinColor(std::string_view text, VQColorRef& color) {
    // The names are matched without regard to case, so "clr_none" also works.
    if (EqualsIgnoreCase(text, "CLR_NONE")) {
        color = kClrNone;
        return true;
    }
    if (EqualsIgnoreCase(text, "CLR_DEFAULT")) {
        color = kClrDefault;
        return true;
    }
    // Otherwise only "#" followed by exactly six hex digits is accepted, e.g. "#FF8000"; "FF8000"
    // or "#F80" fail and leave color unchanged.
    if (text.size() != 7 || text.front() != '#')
        return false;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data() + 1, text.data() + 7, value, 16);
    if (error != std::errc() || end != text.data() + 7)
        return false;
    // The low byte of each shifted value is one channel: for 0xFF8000 they are 0xFF, then 0x80 (of
    // 0xFF80), then 0x00 (of 0xFF8000).
    color =
        VQRgb(static_cast<int>(value >> 16), static_cast<int>(value >> 8), static_cast<int>(value));
    return true;
}

std::string FormatSkinColor(VQColorRef color) {
    // The two special values are checked first, so they are written by name, the way
    // ParseSkinColor reads them.
    if (color == kClrNone)
        return "CLR_NONE";
    if (color == kClrDefault)
        return "CLR_DEFAULT";
    char text[8];
    // Eight bytes hold "#RRGGBB" and its NUL; the hex digits are upper-case, which ParseSkinColor
    // also accepts.
    std::snprintf(text, sizeof text, "#%02X%02X%02X", VQRed(color), VQGreen(color), VQBlue(color));
    return text;
}

} // namespace vq
