/*
 * Helpers shared by the screenshot programs. Settle and SettleUntil keep the event loop running
 * while they wait. GrabWindow copies the screen area under a window into a PNG named after the
 * picture. Shot moves a window to the corner, shows it, raises it and activates it, then calls
 * GrabWindow.
 */
#include "tests/screenshots/screen_grab.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <cstdio>

void Settle(int ms) {
    QTest::qWait(ms);
}

bool SettleUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        // Checks done about every 25 ms, and once more after the time is up, before returning
        // false.
        QTest::qWait(25);
    }
    return true;
}

bool GrabWindow(QWidget* window, const QString& folder, const QString& name) {
    Settle(300); // the last paint reaches the screen
    const QRect area = window->frameGeometry();
    // Window id 0 reads the whole desktop, cut to the frame's rectangle with the title bar
    // included, so menus or dialogs lying over the window are in the picture.
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(),
                                                                      area.width(), area.height());
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (!shot.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

bool Shot(QWidget* window, const QString& folder, const QString& name) {
    window->move(0, 0);
    window->show();
    window->raise();
    window->activateWindow();
    Settle(300);
    return GrabWindow(window, folder, name);
}

void UseIconTheme() {
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
}
