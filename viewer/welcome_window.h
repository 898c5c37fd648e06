// The welcome view: the welcome page in an HTML control, and on some platforms a push button
// "Continue" under it.
#pragma once

#include "viewer/html_control.h"

#include <QWidget>

class QPushButton;
class CVQViewerPlatform;
struct CVQViewerOptions;

class CVQWelcomeWindow : public QWidget {
    Q_OBJECT

public:
    CVQWelcomeWindow(const CVQViewerOptions& options, const CVQViewerPlatform& platform,
                     const CVQHtmlControlFactory& factory, QWidget* parent);

    // Shows the page from the top, with the text size, fit-to-screen and ClearType options.
    void ShowPage();

    CVQHtmlControl* Control() const { return m_control; }
    QPushButton* ContinueButton() const { return m_continue; }

signals:
    void ContinuePressed();

private:
    const CVQViewerOptions& m_options;
    const CVQViewerPlatform& m_platform;
    CVQHtmlControl* m_control = nullptr;
    QPushButton* m_continue = nullptr;
};
