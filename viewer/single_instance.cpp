/*
 * Makes only one viewer run per user, using a local socket named by ProgramName. Claim first tries
 * to connect. If a server answers, it sends an activation line and reports that this start should
 * end. Otherwise it removes any leftover socket, listens under the name, and emits
 * ActivationRequested for each later start that connects.
 */
#include "viewer/single_instance.h"

#include "viewer/viewer_text.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <unistd.h>

namespace {

// This one timeout limits both the connect and the write to the running instance.
constexpr int kConnectTimeoutMs = 1000;
constexpr char kActivate[] = "activate\n";

} // namespace

CVQSingleInstance::CVQSingleInstance(const QString& name, QObject* parent)
    : QObject(parent), m_name(name) {}

QString CVQSingleInstance::ProgramName() {
    // The user's id is part of the name, so each user gets their own instance and socket.
    return QString::fromLatin1(VQViewerText(IDS_VIEWER_WINDOW_CLASS)) + u'-' +
           QString::fromUtf8(VQViewerText(IDS_VIEWER_TITLE)) + u'-' + QString::number(getuid());
}

bool CVQSingleInstance::Claim() {
    QLocalSocket other;
    other.connectToServer(m_name);
    // A running instance answered: it gets the activation line and this instance stays unclaimed.
    if (other.waitForConnected(kConnectTimeoutMs)) {
        other.write(kActivate);
        other.waitForBytesWritten(kConnectTimeoutMs);
        other.disconnectFromServer();
        return false;
    }
    // Nobody answers: a socket left by a viewer that crashed is stale.
    QLocalServer::removeServer(m_name);
    m_server = new QLocalServer(this);
    // UserAccessOption limits the socket to the current user.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // The loop drains every pending connection. What is sent is never read, so any connection
        // counts as one activation request.
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            // Each socket is deleted once its peer disconnects.
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            emit ActivationRequested();
        }
    });
    m_server->listen(m_name);
    return true;
}
