// Shared by the screenshots of the desktop program's window: the per-user folders and the
// registry stand-in it starts from.
#pragma once

#include <QString>
#include <functional>
#include <string>

class CVQRegistry;

// Points the per-user data folder into work and writes a registry there for a start without
// first-run questions, tips, automatic loading or update check, the window at the screen's
// corner at 1240 x 820; more adds values of its own. Returns the registry's path.
std::string PrepareDesktopRegistry(const QString& work,
                                   const std::function<void(CVQRegistry&)>& more = {});
