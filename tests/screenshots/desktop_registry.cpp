/*
 * Points XDG_DATA_HOME into the work folder, so the program's per-user data lands there. Then
 * writes the registry file the screenshot programs start from.
 */
#include "tests/screenshots/desktop_registry.h"

#include "platform/registry.h"

#include <QDir>
#include <utility>

std::string PrepareDesktopRegistry(const QString& work,
                                   const std::function<void(CVQRegistry&)>& more) {
    qputenv("XDG_DATA_HOME", QDir(work).filePath(QStringLiteral("data")).toLocal8Bit());
    const std::string registryPath =
        QDir(work).filePath(QStringLiteral("Velloquin.conf")).toStdString();
    CVQRegistry registry(registryPath);
    for (const char* name : {"FirstRun", "ShowTips", "AutoLoad", "CheckUpdates"})
        registry.WriteInt("Options", name, 0);
    const std::pair<const char*, int> placement[] = {
        {"ShowState", 1}, {"Left", 0}, {"Top", 0}, {"Right", 1240}, {"Bottom", 820}};
    for (const auto& [name, value] : placement)
        registry.WriteInt("Desktop", name, value);
    // The caller's values come last, so they can replace the defaults; Flush writes them before
    // the path is returned.
    if (more)
        more(registry);
    registry.Flush();
    return registryPath;
}
