/*
 * Keeps whatever the viewer asks of the control in public fields for the test to read. Factory
 * gives the viewer a creator for it, and Load plays a navigation's reports.
 */
#include "tests/viewer/fake_html_control.h"

CVQHtmlControlFactory CVQFakeHtmlControl::Factory() {
    return [](bool showImages, QWidget* parent) -> CVQHtmlControl* {
        return new CVQFakeHtmlControl(showImages, parent);
    };
}

void CVQFakeHtmlControl::ShowSource(const QString& html, const QString& name,
                                    const QImage& picture) {
    source = html;
    imageName = name;
    image = picture;
}

void CVQFakeHtmlControl::Load(const QString& address) {
    emit BeforeNavigate(address);
    emit NavigateComplete(address);
    emit DocumentComplete(address);
}
