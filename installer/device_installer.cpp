/*
 * Runs the device installer in a fixed order: the device-kind dialog, a confirmation box, the
 * application manager's path read from the machine registry, then the manager started detached
 * with the description file for the chosen kind. The Ask and ShowError helpers show every box,
 * with the installer's own button texts. Each failure after the first dialog shows an error box
 * where one applies and ends with kExitFailed.
 */
#include "installer/device_installer.h"

#include "installer/installer_text.h"
#include "installer/select_device_dlg.h"
#include "platform/registry.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QProcess>

namespace {

// Modal box whose OK and Cancel buttons get the installer's texts when present; exec returns the
// clicked standard button, cast back to its type.
QMessageBox::StandardButton Ask(QWidget* parent, const QString& caption, const QString& text,
                                QMessageBox::Icon icon, QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, caption, text, buttons, parent);
    box.setObjectName(QStringLiteral("InstallerMessage"));
    if (buttons & QMessageBox::Ok)
        box.button(QMessageBox::Ok)->setText(VQInstallerText(IDS_BUTTON_OK));
    if (buttons & QMessageBox::Cancel)
        box.button(QMessageBox::Cancel)->setText(VQInstallerText(IDS_BUTTON_CANCEL));
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

// An error box with only OK, under the installer's error caption, for the text numbered textId.
void ShowError(QWidget* parent, int textId) {
    Ask(parent, VQInstallerText(IDS_ERROR_CAPTION), VQInstallerText(textId), QMessageBox::Critical,
        QMessageBox::Ok);
}

} // namespace

CVQDeviceInstaller::CVQDeviceInstaller(std::string folder, std::string machineRegistryPath)
    : m_folder(std::move(folder)), m_machineRegistryPath(std::move(machineRegistryPath)) {}

const char* CVQDeviceInstaller::DescriptionFile(VQDeviceKind kind) {
    return kind == VQDeviceKind::Smartphone ? "smartphone_install.ini" : "pocketpc_install.ini";
}

std::string CVQDeviceInstaller::DescriptionPath(VQDeviceKind kind) const {
    return m_folder + "/" + DescriptionFile(kind);
}

// Gives nullopt both when the default value is missing and when it is empty, so Run never tries to
// start an empty path.
std::optional<std::string> CVQDeviceInstaller::ManagerPath() const {
    const CVQRegistry machine(m_machineRegistryPath);
    if (!machine.HasValue(kManagerKey, CVQRegistry::kDefaultValue))
        return std::nullopt;
    std::string path = machine.ReadString(kManagerKey, CVQRegistry::kDefaultValue, "");
    if (path.empty())
        return std::nullopt;
    return path;
}

int CVQDeviceInstaller::Run(QWidget* parent) {
    CVQSelectDeviceDlg select(parent);
    if (select.exec() != QDialog::Accepted)
        return kExitDone;
    const VQDeviceKind kind =
        select.SmartphoneChosen() ? VQDeviceKind::Smartphone : VQDeviceKind::PocketPc;

    // Any result other than OK, Cancel or a closed box, ends the run with kExitFailed before the
    // registry is read.
    if (Ask(parent, VQInstallerText(IDS_CONFIRM_CAPTION), VQInstallerText(IDS_CONFIRM_TEXT),
            QMessageBox::Information, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return kExitFailed;

    const std::optional<std::string> manager = ManagerPath();
    if (!manager) {
        ShowError(parent, IDS_NO_MANAGER);
        return kExitFailed;
    }
    // The description's path is one argument, blanks and all; the installer does not wait.
    const QStringList arguments{QString::fromStdString(DescriptionPath(kind))};
    // startDetached returns false when the program cannot be started at all, for example a path
    // that names no file; the manager's later outcome is not seen here.
    if (!QProcess::startDetached(QString::fromStdString(*manager), arguments)) {
        ShowError(parent, IDS_CANNOT_LAUNCH);
        return kExitFailed;
    }
    return kExitDone;
}
