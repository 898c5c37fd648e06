/*
 * Hands the text-size, fit-to-screen and ClearType options to any HTML control.
 */
#include "viewer/html_control.h"

#include "viewer/viewer_options.h"

void CVQHtmlControl::ApplyOptions(const CVQViewerOptions& options) {
    SetZoomLevel(EffectiveTextSize(options.textSize));
    SetShrinkMode(options.fitToScreen);
    SetClearType(options.clearType);
}
