// The device installer's run: which device, a confirmation, then the application manager started
// with the matching installation description.
#pragma once

#include <optional>
#include <string>

class QWidget;

enum class VQDeviceKind { PocketPc, Smartphone };

class CVQDeviceInstaller {
public:
    static constexpr int kExitDone = 0;
    static constexpr int kExitFailed = 1;
    // Where the machine registry keeps the application manager's path (its default value).
    static constexpr const char* kManagerKey =
        "software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\CEAppMgr.exe";

    // folder: the installer's own folder, which holds the installation descriptions;
    // machineRegistryPath: the machine registry's file.
    CVQDeviceInstaller(std::string folder, std::string machineRegistryPath);

    // Shows the dialogs and starts the application manager. Returns 1 when the user cancels the
    // confirmation or the manager cannot be found or started, 0 otherwise (a cancel in the first
    // dialog included).
    int Run(QWidget* parent = nullptr);

    // The installation description handed to the manager for a device kind.
    static const char* DescriptionFile(VQDeviceKind kind);
    std::string DescriptionPath(VQDeviceKind kind) const;
    // The application manager's path from the machine registry; nullopt when it is not there.
    std::optional<std::string> ManagerPath() const;

private:
    std::string m_folder;
    std::string m_machineRegistryPath;
};
