// The HTML control that the browser and welcome views show pages in: the operations the viewer
// uses and the reports it receives. The program's control is a web engine view; tests put a
// stand-in in its place.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>

struct CVQViewerOptions;

class CVQHtmlControl : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    // Navigates with scripting switched off.
    virtual void Navigate(const QString& address) = 0;
    virtual void Stop() = 0;
    // Zoom level 0 "Smallest" to 4 "Largest".
    virtual void SetZoomLevel(int level) = 0;
    // Pages are shrunk to the control's width.
    virtual void SetShrinkMode(bool on) = 0;
    virtual void SetClearType(bool on) = 0;
    // Clears the control and shows HTML source; an image the page names imageName is answered
    // with image.
    virtual void ShowSource(const QString& html, const QString& imageName, const QImage& image) = 0;

    // The text size, fit-to-screen and ClearType options.
    void ApplyOptions(const CVQViewerOptions& options);

signals:
    void BeforeNavigate(const QString& address);
    void NavigateComplete(const QString& address);
    void DocumentComplete(const QString& address);
    // The control will not show what an address leads to (a file it offers as a download, a type
    // it cannot display); the page shown stays.
    void FileOffered(const QString& address);
    // The file of this device that an address names is not there; the navigation ends without
    // a history entry.
    void FileNotFound(const QString& address);
};

// Creates a control as a child of parent; showImages false gives the control's no-images style.
// Returns nullptr when the platform has no HTML control.
using CVQHtmlControlFactory = std::function<CVQHtmlControl*(bool showImages, QWidget* parent)>;
