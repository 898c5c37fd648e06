// velloquin-device-installer: sets the viewer up on a handheld through the application manager.
#include "installer/device_installer.h"
#include "platform/registry.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velloquin-device-installer"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0.1"));
    CVQDeviceInstaller installer(QApplication::applicationDirPath().toStdString(),
                                 CVQRegistry::MachinePath());
    return installer.Run();
}
