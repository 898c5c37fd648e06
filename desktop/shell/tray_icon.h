// The icon in the system tray ("Run in System tray"): its menu "Open", "Start Download",
// "Pause Download", "Stop Download", "Exit", "Open" on a double click, and two images that take
// turns while a download runs.
#pragma once

#include <QIcon>
#include <QSystemTrayIcon>

class CVQCommandSet;
class QMenu;

class CVQTrayIcon : public QSystemTrayIcon {
    Q_OBJECT

public:
    // Whether the desktop has a tray at all.
    static bool Available();

    CVQTrayIcon(CVQCommandSet& commands, QObject* parent);
    ~CVQTrayIcon() override;

    QMenu* Menu() const { return m_menu; }
    void SetRunning(bool running);
    // One step of the animation while a download runs (the window's refresh).
    void Animate();
    bool ShowsSecondImage() const { return m_second; }

private:
    CVQCommandSet& m_commands;
    QMenu* m_menu;
    QIcon m_images[2];
    bool m_running = false;
    bool m_second = false;
};
