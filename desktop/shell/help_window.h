// A help page shown over a modal dialog. The dialog blocks the main window and its browser, so a
// Help button there opens the page in a window of the dialog's own: in front of it and usable
// while the dialog waits.
#pragma once

#include "desktop/shell/browser/browser_control.h"

#include <QDialog>

class CVQHelpWindow : public QDialog {
    Q_OBJECT

public:
    // Shows url in the help window of dialog (made at the first call, reused after).
    static CVQHelpWindow* ShowOver(QWidget* dialog, const QUrl& url,
                                   const CVQBrowserFactory& factory);

    CVQBrowserControl* Control() const { return m_control; }

private:
    CVQHelpWindow(QWidget* dialog, const CVQBrowserFactory& factory);
    void Show(const QUrl& url);

    CVQBrowserControl* m_control = nullptr;
    QWidget* m_page = nullptr; // the page's widget: the browser control, or a plain text view
};
