// A stand-in for the HTML control: it records what the viewer asks of it, and the test sends the
// control's reports.
#pragma once

#include "viewer/html_control.h"

#include <QStringList>

class CVQFakeHtmlControl : public CVQHtmlControl {
    Q_OBJECT

public:
    CVQFakeHtmlControl(bool showImages, QWidget* parent)
        : CVQHtmlControl(parent), showImages(showImages) {}

    static CVQHtmlControlFactory Factory();

    void Navigate(const QString& address) override { navigations.push_back(address); }
    void Stop() override { ++stops; }
    void SetZoomLevel(int level) override { zoom = level; }
    void SetShrinkMode(bool on) override { shrink = on; }
    void SetClearType(bool on) override { clearType = on; }
    void ShowSource(const QString& html, const QString& imageName, const QImage& image) override;

    // The reports of a navigation that loads its document.
    void Load(const QString& address);

    bool showImages;
    QStringList navigations;
    int stops = 0;
    int zoom = 1;
    bool shrink = false;
    bool clearType = false;
    QString source;
    QString imageName;
    QImage image;
};
