// velloquin: the desktop program.
#include "desktop/shell/app.h"
#include "desktop/shell/browser/web_browser_control.h"
#include "platform/registry.h"
#include "platform/version_flag.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv) {
    if (vq::PrintsVersion(argc, argv, "velloquin", "5.0"))
        return 0;
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velloquin"));
    QApplication::setApplicationVersion(QStringLiteral("5.0"));
    QApplication::setDesktopFileName(QStringLiteral("velloquin"));
    // Outside a desktop session Qt knows no icon theme; the freedesktop one names every icon.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));

    CVQApp app(std::make_unique<CVQRegistry>(), CVQWebBrowserControl::Factory());
    if (!app.InitInstance(QApplication::arguments().mid(1)))
        return 1;
    const int code = QApplication::exec();
    app.ExitInstance();
    return code;
}
