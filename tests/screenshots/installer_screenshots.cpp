// Draws the device installer's dialogs as PNG files: installer_screenshots OUTPUT_FOLDER
// (run under a display, as scripts/screenshots does).
#include "installer/device_installer.h"
#include "tests/screenshots/screen_grab.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

// Grabs each modal window in turn as it opens and answers it with OK. It looks from a timer, so
// that each window's own event loop can end once answered.
class ModalGrabber : public QObject {
public:
    ModalGrabber(QString folder, QStringList names)
        : m_folder(std::move(folder)), m_names(std::move(names)) {
        connect(&m_timer, &QTimer::timeout, this, &ModalGrabber::Look);
        m_timer.start(50);
    }
    bool AllGrabbed() const { return m_ok && m_names.isEmpty(); }

private:
    void Look() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == m_last || m_names.isEmpty())
            return;
        m_timer.stop();
        m_last = modal;
        modal->move(0, 0);
        m_ok = GrabWindow(modal, m_folder, m_names.takeFirst()) && m_ok;
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            box->button(QMessageBox::Ok)->click();
        else if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->accept();
        m_timer.start(50);
    }

    QString m_folder;
    QStringList m_names;
    QTimer m_timer;
    QWidget* m_last = nullptr;
    bool m_ok = true;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: installer_screenshots OUTPUT_FOLDER\n");
        return 2;
    }
    // A desktop without an application manager: the choice, the confirmation, the error.
    QTemporaryDir folder;
    CVQDeviceInstaller installer(folder.path().toStdString(),
                                 folder.filePath(QStringLiteral("machine.conf")).toStdString());
    const ModalGrabber grabber(QString::fromLocal8Bit(argv[1]),
                               {QStringLiteral("installer-select-device"),
                                QStringLiteral("installer-confirm"),
                                QStringLiteral("installer-no-manager")});
    installer.Run();
    return grabber.AllGrabbed() ? 0 : 1;
}
