/*
 * Derives the platform code and the smartphone flag from a major system version and a
 * platform-type text, here read from the viewer options. The texts are compared without regard to
 * case, folding only ASCII capitals.
 */
#include "viewer/viewer_platform.h"

#include "platform/registry.h"

#include <string>

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only A-Z are folded, so "SMARTPHONE" matches "Smartphone" but other letters must match
        // exactly.
        const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
}

} // namespace

CVQViewerPlatform CVQViewerPlatform::FromSystem(int majorVersion,
                                                std::optional<std::string_view> text) {
    const bool smartphone = text && EqualsIgnoringCase(*text, "Smartphone");
    // Version 3 with no text gives 1, with "pocketpc" 2 and with any other text 1. Version 4 gives
    // 11 for a smartphone and 3 otherwise, and version 5 gives 12 for a smartphone. Every other
    // case, such as version 5 "PocketPC" or version 6, gives 4.
    switch (majorVersion) {
    case 3:
        if (!text)
            return {1, false};
        if (smartphone)
            return {10, true};
        return {EqualsIgnoringCase(*text, "PocketPC") ? 2 : 1, false};
    case 4:
        return smartphone ? CVQViewerPlatform(11, true) : CVQViewerPlatform(3, false);
    case 5:
        if (smartphone)
            return {12, true};
        break;
    default:
        break;
    }
    return {4, false};
}

CVQViewerPlatform CVQViewerPlatform::FromOptions(const CVQRegistry& registry) {
    const int major = registry.ReadInt("Options", "OSMajorVersion", 5);
    const std::string text = registry.ReadString("Options", "PlatformType", "PocketPC");
    // A stored empty text counts as unreported, so with version 3 it gives code 1.
    if (text.empty())
        return FromSystem(major, std::nullopt);
    return FromSystem(major, text);
}
