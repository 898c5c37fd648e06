// The welcome page: the HTML source given to the welcome view's HTML control.
#pragma once

#include <string>

class CVQViewerPlatform;

// The page's name for the logo, which the viewer supplies when the control asks for it.
inline constexpr const char* kWelcomeLogoName = "vq_logo.bmp";

std::string WelcomePageSource(const CVQViewerPlatform& platform);
