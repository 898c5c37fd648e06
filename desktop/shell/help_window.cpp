// The help window over a modal dialog.
#include "desktop/shell/help_window.h"

#include "core/resources/string_ids.h"
#include "desktop/shell/ui_text.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

CVQHelpWindow* CVQHelpWindow::ShowOver(QWidget* dialog, const QUrl& url,
                                       const CVQBrowserFactory& factory) {
    // Only direct children are searched, so repeated Help clicks in one dialog reuse its window
    // and never pick up a nested dialog's.
    auto* help = dialog->findChild<CVQHelpWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (!help)
        help = new CVQHelpWindow(dialog, factory);
    help->Show(url);
    return help;
}

CVQHelpWindow::CVQHelpWindow(QWidget* dialog, const CVQBrowserFactory& factory)
    : QDialog(dialog, Qt::Window) {
    setWindowTitle(vq::UiText(IDS_BUTTON_HELP));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    // An empty factory, or one that returns null, leaves m_control null and falls back to the text
    // view.
    m_control = factory ? factory(this) : nullptr;
    // Without a web engine the help's plain pages still read well as rich text.
    m_page = m_control ? static_cast<QWidget*>(m_control) : new QTextBrowser(this);
    layout->addWidget(m_page, 1);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(vq::UiText(IDS_BUTTON_CLOSE), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);
    resize(720, 560);
}

void CVQHelpWindow::Show(const QUrl& url) {
    if (m_control)
        m_control->Navigate(url);
    else
        static_cast<QTextBrowser*>(m_page)->setSource(url);
    show();
    // raise and activateWindow bring a window that is already open back in front of the dialog.
    raise();
    activateWindow();
}
