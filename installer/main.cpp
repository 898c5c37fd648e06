// velloquin-device-installer: sets the viewer up on a handheld through the application manager.
#include "installer/device_installer.h"
#include "platform/registry.h"
#include "platform/version_flag.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv) {
    if (vq::PrintsVersion(argc, argv, "velloquin-device-installer", "1.0.0.1"))
        return 0;
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velloquin-device-installer"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0.1"));
    // The installation descriptions are data: <prefix>/share/velloquin/installer beside the
    // program folder, in the build tree as when installed.
    const QString descriptions = QDir::cleanPath(QApplication::applicationDirPath() +
                                                 QStringLiteral("/../share/velloquin/installer"));
    CVQDeviceInstaller installer(descriptions.toStdString(), CVQRegistry::MachinePath());
    return installer.Run();
}
