// The tray icon.
#include "desktop/shell/tray_icon.h"

#include "core/resources/string_ids.h"
#include "desktop/shell/command_set.h"
#include "desktop/shell/ui_text.h"

#include <QAction>
#include <QMenu>

bool CVQTrayIcon::Available() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

CVQTrayIcon::CVQTrayIcon(CVQCommandSet& commands, QObject* parent)
    : QSystemTrayIcon(parent), m_commands(commands), m_menu(new QMenu) {
    // Image 0 is the resting image and image 1 is the alternate one. Each falls back to a generic
    // theme icon when the desktop lacks the first.
    m_images[0] = QIcon::fromTheme(QStringLiteral("velloquin"),
                                   QIcon::fromTheme(QStringLiteral("applications-internet")));
    m_images[1] = QIcon::fromTheme(QStringLiteral("emblem-downloads"),
                                   QIcon::fromTheme(QStringLiteral("go-down")));
    setIcon(m_images[0]);
    setToolTip(vq::UiText(IDS_TRAY_TIP));
    QAction* open = commands.Action(VQCommand::kTrayOpen);
    m_menu->addAction(open);
    m_menu->setDefaultAction(open);
    m_menu->addSeparator();
    for (VQCommand command : {VQCommand::kStart, VQCommand::kPause, VQCommand::kStop})
        m_menu->addAction(commands.Action(command));
    m_menu->addSeparator();
    m_menu->addAction(commands.Action(VQCommand::kExit));
    setContextMenu(m_menu);
    // A single click (Trigger) and a double click both run Open. The context menu takes care of
    // the right click.
    connect(this, &QSystemTrayIcon::activated, this, [this](ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger)
            m_commands.Trigger(VQCommand::kTrayOpen);
    });
    show();
}

// The menu was created without a parent, so the icon deletes it here.
CVQTrayIcon::~CVQTrayIcon() {
    delete m_menu;
}

void CVQTrayIcon::SetRunning(bool running) {
    m_running = running;
    // Stopping while the alternate image shows puts back image 0, so the icon never stays on the
    // alternate image.
    if (!running && m_second) {
        m_second = false;
        setIcon(m_images[0]);
    }
}

void CVQTrayIcon::Animate() {
    if (!m_running)
        return;
    // Each call flips the image: successive refreshes show 1, 0, 1, ... and nothing changes while
    // not running.
    m_second = !m_second;
    setIcon(m_images[m_second ? 1 : 0]);
}
