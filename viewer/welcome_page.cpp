/*
 * Builds the welcome page's HTML: a white body with narrow margins, the welcome text with the
 * viewer title in its %s, and on platform 4 a closing start sentence.
 */
#include "viewer/welcome_page.h"

#include "viewer/viewer_platform.h"
#include "viewer/viewer_text.h"

std::string WelcomePageSource(const CVQViewerPlatform& platform) {
    std::string page = "<html>";
    page += "<body bgColor=\"#ffffff\" leftMargin=\"2\" topMargin=\"2\" rightMargin=\"2\" "
            "bottomMargin=\"2\">";
    page += VQViewerFormat(IDS_WELCOME_TEXT, VQViewerText(IDS_VIEWER_TITLE));
    if (platform.HasWelcomeSentence())
        page += VQViewerText(IDS_WELCOME_START);
    page += "</body>";
    page += "</html>";
    return page;
}
