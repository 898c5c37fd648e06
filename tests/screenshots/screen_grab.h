// Shared by the screenshot programs: waiting for the window to settle and grabbing it from the
// screen, menus and dialogs on top included.
#pragma once

#include <QString>
#include <functional>

class QWidget;

// Processes events for ms milliseconds.
void Settle(int ms);

// Processes events until done() or timeoutMs; false on a time-out.
bool SettleUntil(const std::function<bool()>& done, int timeoutMs);

// Writes the screen area of window (and whatever lies on it) as PNG; false when that fails.
bool GrabWindow(QWidget* window, const QString& folder, const QString& name);

// Shows window at the screen's corner in front, lets it settle and grabs it.
bool Shot(QWidget* window, const QString& folder, const QString& name);

// Icons from a full theme where the session names none (a bare display has only hicolor).
void UseIconTheme();
