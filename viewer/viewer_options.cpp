/*
 * Loads and saves the viewer option record in the registry section "Options", one value per field.
 * Each read passes the field's current value as its fallback, so a default-constructed record
 * supplies every default. EffectiveTextSize maps a stored size onto the five sizes.
 */
#include "viewer/viewer_options.h"

#include "platform/registry.h"

namespace {

constexpr std::string_view kSection = "Options";

// Switches are stored as integers: the fallback goes in as 1 or 0, and any nonzero stored value
// reads as true, so 5 gives true and 0 gives false.
bool ReadSwitch(const CVQRegistry& registry, std::string_view name, bool fallback) {
    return registry.ReadInt(kSection, name, fallback ? 1 : 0) != 0;
}

} // namespace

void CVQViewerOptions::Read(const CVQRegistry& registry) {
    showWelcome = ReadSwitch(registry, "ShowWelcome", showWelcome);
    fitToScreen = ReadSwitch(registry, "FitToScreen", fitToScreen);
    textSize = registry.ReadInt(kSection, "TextSize", textSize);
    showImages = ReadSwitch(registry, "ShowImages", showImages);
    addressBar = ReadSwitch(registry, "AddressBar", addressBar);
    clearType = ReadSwitch(registry, "ClearType", clearType);
    deviceRoot = registry.ReadString(kSection, "DeviceRoot", deviceRoot);
}

void CVQViewerOptions::Write(CVQRegistry& registry) const {
    registry.WriteInt(kSection, "ShowWelcome", showWelcome ? 1 : 0);
    registry.WriteInt(kSection, "FitToScreen", fitToScreen ? 1 : 0);
    registry.WriteInt(kSection, "TextSize", textSize);
    registry.WriteInt(kSection, "ShowImages", showImages ? 1 : 0);
    registry.WriteInt(kSection, "AddressBar", addressBar ? 1 : 0);
    registry.WriteInt(kSection, "ClearType", clearType ? 1 : 0);
}

// A stored size outside 0-4, such as 7 or -1, gives 2, the middle size; the record itself keeps
// the value as read.
int EffectiveTextSize(int textSize) {
    return textSize >= 0 && textSize <= 4 ? textSize : 2;
}
